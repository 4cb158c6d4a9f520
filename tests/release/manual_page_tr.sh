#!/bin/sh
# Runs the tr command that the manual page's SEE ALSO gives for the key 3 on HelloWorld, and
# requires the program's own result for that word and key. The command is taken from the
# page as groff renders it, in one long line, so that it is what a reader would copy.
# Usage: manual_page_tr.sh GROFF PAGE PROGRAM..., where PROGRAM... runs the program, after
# an emulator where it needs one
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
groff=$1
page=$2
shift 2
title="the manual page's tr gives the program's result for HelloWorld and the key 3"

# Ends the test as failed, and says why.
fail() {
	echo "not ok 1 - $title"
	echo "  $1"
	echo "0 passed, 1 failed"
	exit 1
}

command=$("$groff" -man -Tascii -P-cbu -rLL=1000n "$page" |
	sed -n '/^SEE ALSO$/,/^[A-Z]/s/.*[^[:alnum:]]\(tr [^ ]* [^ ]*\) for the key 3[^0-9].*/\1/p')
[ -n "$command" ] || fail "the page's SEE ALSO gives no tr command for the key 3"
made=$(echo HelloWorld | sh -c "$command")
answer=$(echo '1 HelloWorld 3' | "$@")
status=$?
# The result follows the second prompt, which ends in a colon and a blank.
result=${answer##*: }
[ "$status" = 0 ] && [ "$made" = "$result" ] ||
	fail "$command gives $made; the program gives $result, with the status $status"
echo "ok 1 - $title: $command gives $made"
echo "1 passed, 0 failed"

#!/bin/sh
# Renders the manual page with groff and with man, and fails on any warning either gives.
# Usage: manual_page.sh GROFF MAN PAGE
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
page=$3
warnings=$("$1" -man -ww -z "$page" 2>&1; MANWIDTH=80 "$2" --warnings -l "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
	printf '%s\n' "$warnings"
	echo "0 passed, 1 failed"
	exit 1
fi
echo "1 passed, 0 failed"

# The frame of the shell tests: a scratch folder that goes when the test ends, check, which
# counts the outcome of the command before it and shows its log where it failed, and
# summary, which ends the test.
# Usage: . checks.sh, in a test whose first argument is the source folder
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
source=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

check() {
	if [ "$1" = 0 ]; then
		passed=$((passed + 1))
		echo "ok - $2"
	else
		failed=$((failed + 1))
		echo "not ok - $2"
		sed 's/^/  /' "$work/log"
	fi
}

summary() {
	echo "$passed passed, $failed failed"
	[ "$failed" = 0 ]
}

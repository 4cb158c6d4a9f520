# The frame of the shell tests: a scratch folder that goes when the test ends, check, which
# counts the outcome of the command before it and shows its log where it failed, summary,
# which ends the test, and what a program built in the scratch folder is hardened with.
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

# Whether the program of folder $1 binds at once and has the stack protector.
binds_now() {
	readelf -d "$work/$1/glyphrotator" | grep -q 'BIND_NOW'
}
protected() {
	nm -D "$work/$1/glyphrotator" | grep -q '__stack_chk_fail'
}

# What hardening-check says of the program of folder $1, kept in the log too; the
# control-flow mark is left out, as Debian 12's start file Scrt1.o has none.
hardening_report() {
	hardening-check --nocfprotection "$work/$1/glyphrotator" 2>&1 | tee -a "$work/log"
}
says_hardened() {
	command -v hardening-check >/dev/null || return 0
	report=$(hardening_report "$1")
	for feature in 'Position Independent Executable' 'Stack protected' \
		'Fortify Source functions' 'Read-only relocations' 'Immediate binding'; do
		printf '%s\n' "$report" | grep -q "$feature: yes" || return 1
	done
}

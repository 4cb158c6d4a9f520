#!/bin/sh
# Checks what docs/releasing.md says of hardening-check: that it reports "Control flow
# integrity: no" for the Debian package's program because the start file Scrt1.o has no CET
# mark, and that it cannot judge the stack protector of the stripped static x86_64 program,
# which the tests find in the program as it was linked instead.
# Usage: hardening_check.sh SOURCE_DIR DEB LINUX_X86_64_TARBALL (with devscripts'
# hardening-check)
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
. "$(dirname "$0")/checks.sh"
shift

dpkg-deb -x "$1" "$work/deb"
hardening-check "$work/deb/usr/bin/glyphrotator" >"$work/log" 2>&1
grep -q 'Control flow integrity: no' "$work/log" &&
	! readelf -n "$work/deb/usr/bin/glyphrotator" | grep -q 'IBT, SHSTK' &&
	! readelf -n "$(gcc -print-file-name=Scrt1.o)" | grep -q 'IBT' &&
	readelf -n "$(gcc -print-file-name=crtbeginS.o)" | grep -q 'IBT, SHSTK'
check $? "hardening-check finds no control-flow integrity in the Debian package, as Scrt1.o has no CET mark"

tar -xzf "$2" -C "$work"
hardening-check "$work"/glyphrotator-*/glyphrotator >"$work/log" 2>&1
grep -q 'Stack protected: no' "$work/log" &&
	! readelf --dyn-syms "$work"/glyphrotator-*/glyphrotator | grep -q __stack_chk_fail
check $? "hardening-check cannot see the stack protector of the stripped static program"

summary

#!/bin/sh
# Builds the program as packagers do and requires that their flags win over the project's:
# a level of fortification chosen for one build type is kept without a warning, flags that
# turn hardening off in CXXFLAGS and LDFLAGS undo it, and GLYPHROTATOR_HARDENING=OFF adds
# none of the project's hardening; without any of that, the program is hardened.
# Usage: packager_flags.sh SOURCE_DIR
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
. "$(dirname "$0")/checks.sh"

# Configures and builds the release program in folder $1, with the arguments that follow.
build() {
	folder=$1
	shift
	(cd "$source" && cmake --preset release --fresh -B "$work/$folder" "$@" &&
		cmake --build "$work/$folder") >"$work/log" 2>&1
}

# Whether the program of folder $1 binds at once and has the stack protector.
binds_now() {
	readelf -d "$work/$1/glyphrotator" | grep -q 'BIND_NOW'
}
protected() {
	nm -D "$work/$1/glyphrotator" | grep -q '__stack_chk_fail'
}

build hardened && binds_now hardened && protected hardened
check $? "without flags of the packager's, the program is hardened"

build fortify-3 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
	-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG -D_FORTIFY_SOURCE=3" &&
	! grep -q 'redefined' "$work/log" &&
	grep -q -- '-D_FORTIFY_SOURCE=3' "$work/fortify-3/compile_commands.json" &&
	! grep -q -- '-D_FORTIFY_SOURCE=2' "$work/fortify-3/compile_commands.json"
check $? "a level of fortification set for the build type is kept, without a warning"

CXXFLAGS='-O2 -fno-stack-protector -fcf-protection=none' LDFLAGS='-Wl,-z,lazy' \
	build opted-out && ! binds_now opted-out && ! protected opted-out
check $? "-fno-stack-protector and -Wl,-z,lazy of the packager's undo the project's choice"

build packagers -DGLYPHROTATOR_HARDENING=OFF &&
	! grep -q -e '-fstack-protector' -e '_FORTIFY_SOURCE' -e '-fcf-protection' \
		"$work/packagers/compile_commands.json" &&
	! binds_now packagers
check $? "GLYPHROTATOR_HARDENING=OFF leaves hardening to the packager"

summary

#!/bin/sh
# Builds the program as packagers do and requires that their flags win over the project's:
# Debian's flags from dpkg-buildflags, with link-time optimisation, reach the compiler and
# the linker, the hardening stays and every test passes, a level of fortification chosen
# for one build type is kept without a warning, flags that turn hardening off in CXXFLAGS
# and LDFLAGS undo it, and GLYPHROTATOR_HARDENING=OFF adds none of the project's hardening
# (that the release program is hardened without them, .ci/run's hardening-check of the Debian
# packages says). Where devscripts' hardening-check is installed, it must say so too.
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

# Ubuntu's default flags are Debian's with link-time optimisation, which dpkg-buildflags
# gives when asked for it, as do Fedora's and Arch's: the link compiles the program's objects
# again, into temporary objects that its map names, and every test passes.
(export DEB_BUILD_MAINT_OPTIONS=optimize=+lto && eval "$(dpkg-buildflags --export=sh)" &&
	build debian -DBUILD_TESTING=ON) &&
	grep -q -- '-Werror=format-security' "$work/debian/compile_commands.json" &&
	grep -q -- '-Wdate-time' "$work/debian/compile_commands.json" &&
	grep -q -- '-flto=auto' "$work/debian/compile_commands.json" &&
	grep -q '^LOAD .*\.ltrans0\.ltrans\.o$' "$work/debian/notices/glyphrotator.map" &&
	binds_now debian && protected debian && says_hardened debian &&
	ctest --test-dir "$work/debian" -j "$(nproc)" --output-on-failure >>"$work/log" 2>&1
check $? "Debian's flags from dpkg-buildflags, with link-time optimisation, reach the compiler \
and the linker, and the program stays hardened and passes every test"

build fortify-3 -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
	-DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG -D_FORTIFY_SOURCE=3" &&
	! grep -q 'redefined' "$work/log" &&
	grep -q -- '-D_FORTIFY_SOURCE=3' "$work/fortify-3/compile_commands.json" &&
	! grep -q -- '-D_FORTIFY_SOURCE=2' "$work/fortify-3/compile_commands.json"
check $? "a level of fortification set for the build type is kept, without a warning"

CXXFLAGS='-O2 -fno-stack-protector -fcf-protection=none' LDFLAGS='-Wl,-z,lazy' \
	build opted-out && ! binds_now opted-out && ! protected opted-out &&
	if command -v hardening-check >/dev/null; then
		report=$(hardening_report opted-out)
		printf '%s\n' "$report" | grep -q 'Stack protected: no' &&
			printf '%s\n' "$report" | grep -q 'Immediate binding: no'
	fi
check $? "-fno-stack-protector and -Wl,-z,lazy of the packager's undo the project's choice"

build packagers -DGLYPHROTATOR_HARDENING=OFF &&
	! grep -q -e '-fstack-protector' -e '_FORTIFY_SOURCE' -e '-fcf-protection' \
		"$work/packagers/compile_commands.json" &&
	! binds_now packagers
check $? "GLYPHROTATOR_HARDENING=OFF leaves hardening to the packager"

summary

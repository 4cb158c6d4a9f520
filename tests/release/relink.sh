#!/bin/sh
# Follows the tarball README's lines for rebuilding the x86_64 program, word for word, on the
# release's source tarball, which is the last commit as the dist workflow packs it, in a
# folder whose path holds a space, as a user's may: they build the program and pass its
# tests, and the tarball that they leave is that of another build of the same sources in
# another folder, of no space, byte for byte. There is nothing to relink: the program holds
# no code under the LGPL, as its notices say of the parts of the linker's map, and the README
# says so (tests/release/notices.py checks both).
# Usage: relink.sh SOURCE_DIR (on x86_64, in a git work tree, with what the linux-x86_64
# workflow needs)
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
. "$(dirname "$0")/checks.sh"

version=$(sed -n 's/^[[:space:]]*VERSION \([0-9.]*\)$/\1/p' "$source/CMakeLists.txt")
release=glyphrotator-$version
mkdir "$work/with space"
git -C "$source" -c safe.directory="$source" -c tar.umask=0022 archive --format=tar.gz \
	--prefix="$release/" --output="$work/with space/$release.tar.gz" HEAD
lines=$(sed 's/@PROJECT_VERSION@/'"$version"'/g; s/@GLYPHROTATOR_TARBALL_ARCHITECTURE@/x86_64/g' \
	"$source/packaging/linux/README" | sed -n '/^Rebuilding it$/,$s/^    \(.*\)$/\1/p')
printf '%s\n' "$lines" >"$work/log"
[ "$(printf '%s\n' "$lines" | wc -l)" = 3 ] &&
	(cd "$work/with space" && set -e && eval "$lines") >"$work/log" 2>&1
check $? "the README's lines build the program from the source tarball, in a folder whose path \
holds a space, and pass its tests"

tarball=$release-linux-x86_64.tar.gz
(cd "$work/with space/$release" && cmake --preset linux-x86_64 -B "$work/another/folder" \
	-DBUILD_TESTING=OFF && cmake --build "$work/another/folder") >"$work/log" 2>&1 &&
	cmp "$work/with space/$release/build/linux-x86_64/$tarball" \
		"$work/another/folder/$tarball" >>"$work/log" 2>&1
check $? "the tarball that they leave is that of another build, byte for byte"

summary

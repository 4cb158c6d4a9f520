#!/bin/sh
# Follows the tarball README's lines for relinking the x86_64 program with a changed C
# library: the library's files, copied into a folder of their own, stand for the changed
# ones. The program must be linked with the files of that folder, run, and its notices must
# name them as the builder's own, beside the parts that still come from Debian's packages.
# Usage: relink.sh SOURCE_DIR (on x86_64, with what the linux-x86_64 workflow needs)
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
. "$(dirname "$0")/checks.sh"

mkdir "$work/changed"
for file in libc.a rcrt1.o crti.o crtn.o; do
	cp "$(gcc -print-file-name=$file)" "$work/changed/"
done
line=$(sed 's/@GLYPHROTATOR_TARBALL_ARCHITECTURE@/x86_64/g' "$source/packaging/linux/README" |
	sed -n 's/^    \(cmake --preset linux-x86_64 --fresh .*\)$/\1/p')
[ -n "$line" ] || echo "the README has no line that relinks the program" >"$work/log"
# The README's line, with DIR standing for the folder, and the build in a folder of the
# test's own.
line=$(printf '%s' "$line" | sed "s|DIR|$work/changed|g")
(cd "$source" && eval "$line -B '$work/build' -DBUILD_TESTING=OFF" &&
	cmake --build "$work/build") >"$work/log" 2>&1 &&
	grep -q "^LOAD $work/changed/libc.a\$" "$work/build/notices/glyphrotator.map" &&
	[ "$(printf '1 abc 3\n' | "$work/build/glyphrotator")" = \
		"option( 1: encrypt / 2: decrypt / 3: version ): Text and Key(text key): def" ]
check $? "the README's lines link the program with the library of a folder, and it runs"

notices=$work/build/notices/ship/THIRD-PARTY-NOTICES
cp "$notices" "$work/log" 2>/dev/null
grep -q "from $work/changed, which no Debian package holds" "$notices" &&
	grep -q "$work/changed/libc.a: " "$notices" &&
	grep -q "from the Debian package libgcc-" "$notices"
check $? "the notices name the changed library's files as the builder's own"

summary

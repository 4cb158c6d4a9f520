#!/bin/sh
# Installs the build into a fresh prefix and requires exactly the program, its manual page,
# its copyright file (LICENSE, from a build that makes no notices) and its changelog there,
# the page and the changelog compressed: no library, test or benchmark.
# Usage: installed_files.sh CMAKE BUILD_DIR copyright|LICENSE
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix" >/dev/null
found=$(cd "$prefix" && find . -type f | LC_ALL=C sort)
expected=$(printf '%s\n' ./bin/glyphrotator ./share/doc/glyphrotator/changelog.gz \
	"./share/doc/glyphrotator/$3" ./share/man/man1/glyphrotator.1.gz | LC_ALL=C sort)
if [ "$found" != "$expected" ]; then
	printf 'installed:\n%s\nexpected:\n%s\n' "$found" "$expected"
	echo "0 passed, 1 failed"
	exit 1
fi
if ! gzip -dc "$prefix/share/man/man1/glyphrotator.1.gz" | cmp -s - "$2/man/glyphrotator.1"; then
	echo "the installed manual page is not the one that was built"
	echo "0 passed, 1 failed"
	exit 1
fi
echo "1 passed, 0 failed"

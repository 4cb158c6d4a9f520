#!/bin/sh
# Installs the build into a fresh prefix and requires exactly the program and its manual
# page there: no library, test or benchmark.
# Usage: installed_files.sh CMAKE BUILD_DIR
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$1" --install "$2" --prefix "$prefix" >/dev/null
found=$(cd "$prefix" && find . -type f | sort)
expected="./bin/glyphrotator
./share/man/man1/glyphrotator.1"
if [ "$found" != "$expected" ]; then
	printf 'installed:\n%s\nexpected:\n%s\n' "$found" "$expected"
	echo "0 passed, 1 failed"
	exit 1
fi
echo "1 passed, 0 failed"

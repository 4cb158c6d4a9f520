#!/bin/sh
# Builds every release again and requires the same bytes as the dist workflow gave. The
# first build is the dist workflow that has already run in SOURCE_DIR, with its tests; this
# check only compares bytes, so it runs no test again. The second build is made from the
# source tarball that the first packed, unpacked without git in a deeper folder whose path
# holds a space (where rpmbuild cannot build, so that the RPMs are made in a staging folder),
# as the user nobody, under the umask 077, in the time zone UTC+14 and a French locale, in
# which the tools that the build asks (the linker, readelf, dpkg) speak French, each release
# one job at a time (the releases side by side, since they share nothing) and, where
# faketime is installed, 400 days later. Last, root builds the Debian package in a clone
# that belongs to nobody, whose git asks who owns it.
# Usage: reproducible.sh SOURCE_DIR (as root, after cmake --workflow --preset dist there)
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -eu
source=$(cd "$1" && pwd)
artifacts=$source/build/dist/artifacts
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
# Without the locale, the second build would speak English after all, unseen.
if ! locale -a | grep -qx 'fr_CH.utf8'; then
	echo "the locale fr_CH.UTF-8 is not installed (package locales-all)" >&2
	exit 1
fi

mkdir -p "$work/second/in a/deeper/folder" "$work/home" "$work/logs"
sources=$(ls "$artifacts" | grep -E '^glyphrotator-[0-9.]+\.tar\.gz$')
tar -xzf "$artifacts/$sources" -C "$work/second/in a/deeper/folder"
tree=$(echo "$work/second/in a/deeper/folder"/glyphrotator-*)
chown -R nobody "$work/second" "$work/home" "$work/logs"
later=
if command -v faketime >/dev/null; then
	later="faketime -f +400d"
fi
builds=
for presets in "release deb" "windows windows" "linux-x86_64 linux-x86_64" \
	"linux-aarch64 linux-aarch64" "linux-armhf linux-armhf" "deb-arm64 deb-arm64" \
	"deb-armhf deb-armhf" "rpm-x86_64 rpm-x86_64" "rpm-aarch64 rpm-aarch64"; do
	set -- $presets
	su nobody -s /bin/sh -c "cd '$tree' && umask 077 && export HOME='$work/home' \
		TZ=Pacific/Kiritimati LANG=fr_CH.UTF-8 LC_ALL=fr_CH.UTF-8 LANGUAGE=fr_CH:fr \
		CMAKE_BUILD_PARALLEL_LEVEL=1 &&
		$later cmake --preset $1 -DBUILD_TESTING=OFF && $later cmake --build --preset $2" \
		>"$work/logs/$1" 2>&1 &
	builds="$builds $!:$1"
done
git clone -q "$source" "$work/theirs"
chown -R nobody "$work/theirs"
(cd "$work/theirs" && cmake --workflow --preset deb) >"$work/logs/theirs" 2>&1 &
builds="$builds $!:theirs"
broken=
for build in $builds; do
	wait "${build%%:*}" || broken="$broken ${build#*:}"
done
for name in $broken; do
	echo "the build $name failed:"
	cat "$work/logs/$name"
done
[ -z "$broken" ]

echo "the artifacts of the first build:"
cat "$artifacts/SHA256SUMS"
failed=0
rebuilt=
for built in "$tree"/build/release/*.deb "$tree"/build/windows/*.zip \
	"$tree"/build/windows/*.msi "$tree"/build/linux-*/*.tar.gz "$tree"/build/deb-*/*.deb \
	"$tree"/build/rpm-*/*.rpm \
	"$work"/theirs/build/release/*.deb; do
	name=$(basename "$built")
	if grep -qx "$(sha256sum "$built" | cut -d' ' -f1)  $name" "$artifacts/SHA256SUMS"; then
		echo "ok - $name is the same, bit for bit (${built#$work/})"
	else
		failed=$((failed + 1))
		echo "not ok - $name differs: $(sha256sum "$built")"
		if command -v diffoscope >/dev/null; then
			diffoscope "$artifacts/$name" "$built" || true
		fi
	fi
	rebuilt="$rebuilt $name"
done
# Every artifact of the first build was built again, but the source tarball that the second
# build was made from and the bills of materials, which dist writes from the artifacts
# compared here and the facts of their links.
for name in $(cut -d' ' -f3 "$artifacts/SHA256SUMS"); do
	[ "$name" = "$sources" ] && continue
	case "$name" in *.cdx.json) continue ;; esac
	case "$rebuilt " in
	*" $name "*) ;;
	*)
		failed=$((failed + 1))
		echo "not ok - $name was not built again"
		;;
	esac
done
[ "$failed" = 0 ]

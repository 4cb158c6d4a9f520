#!/bin/sh
# Installs a package into a folder of its own, or removes it from there, with its system's
# tool and a database of the packages in the folder, whatever the package's architecture and
# dependencies: a Debian package with dpkg, an RPM with rpm. After installing, the manual
# page is written uncompressed to PAGE, where one is given, for the tests that read a page.
# Usage: install_package.sh install|remove PACKAGE ROOT [PAGE]
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
what=$1
package=$2
root=$3
page=${4:-}
title="$(basename "$package") ${what}s $root"

# The database of the folder, and the way to name the package to remove.
dpkg_in() {
	dpkg --root="$root" --log=/dev/null --force-not-root --force-architecture \
		--force-depends "$@"
}
rpm_in() {
	rpm --root "$root" --dbpath /var/lib/rpm --nodeps "$@"
}
case $what:$package in
install:*.deb)
	rm -rf "$root" && mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" &&
		: >"$root/var/lib/dpkg/status" && dpkg_in -i "$package"
	;;
install:*.rpm) rm -rf "$root" && mkdir -p "$root" && rpm_in --ignorearch -i "$package" ;;
remove:*.deb) dpkg_in -r "$(dpkg-deb --field "$package" Package)" ;;
remove:*.rpm) rpm_in -e "$(rpm -qp --qf '%{NAME}' "$package")" ;;
*) echo "cannot $what $package" >&2 && false ;;
esac >"$root.log" 2>&1 &&
	if [ -n "$page" ]; then
		gzip -dc "$root/usr/share/man/man1/glyphrotator.1.gz" >"$page"
	fi
if [ $? != 0 ]; then
	echo "not ok 1 - $title"
	sed 's/^/  /' "$root.log"
	echo "0 passed, 1 failed"
	exit 1
fi
echo "ok 1 - $title"
echo "1 passed, 0 failed"

#!/bin/sh
# Configures the project as on a machine that lacks some tools, and requires that configuring
# asks only for what it builds: without strace, groff and man the tests that need them are
# skipped, and every test that CTest skips says why in its summary; without dpkg's tools,
# as on every system but Debian's, the dev workflow passes, and says in one line what it
# leaves out, or that dpkg-query cannot be run where it is there and is not executable; a
# build that names no build type is Release, optimised and hardened, and says so, while the
# Debian package and the RPM, whose notices name Debian's packages, stop and
# name the package; without GoogleTest or Python configuring stops and names the
# package; the Windows build with its tests off needs no Wine, but without wixl, which
# builds its installer, it stops and names the packages; the 64-bit ARM build names the
# cross compiler it lacks, the RPM build rpmbuild, and the ARM build skips its tests
# without QEMU.
#
# The tools are hidden, or taken away, in a mount namespace of this script's own, so it needs
# root.
# Usage: configure_without_tools.sh SOURCE_DIR
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set -u
. "$(dirname "$0")/checks.sh"

# Runs a shell command with the named tools replaced by a file that cannot be run.
without() {
	hidden=$1
	shift
	mounts=
	for tool in $hidden; do
		mounts="$mounts mount --bind /dev/null $(command -v "$tool") &&"
	done
	unshare -m sh -c "$mounts $*"
}

# Runs a shell command with the named tools of the folder $1 gone, as on a system that never
# had them: an overlay of the folder whites them out.
gone() {
	folder=$1
	hidden=$2
	shift 2
	overlay=$(mktemp -d -p "$work")
	mkdir "$overlay/upper" "$overlay/work"
	for tool in $hidden; do
		mknod "$overlay/upper/$tool" c 0 0
	done
	unshare -m sh -c "mount -t overlay overlay $folder \
		-o lowerdir=$folder,upperdir=$overlay/upper,workdir=$overlay/work && $*"
}

without "strace groff man" "cmake -S '$source' -B '$work/native' -G Ninja &&
	cmake --build '$work/native' && ctest --test-dir '$work/native' -j 8" >"$work/log" 2>&1 &&
	grep -q 'write_calls (strace is not installed) (Skipped)' "$work/log" &&
	grep -q 'manual_page (groff or man is not installed) (Skipped)' "$work/log"
check $? "without strace, groff and man the tests that need them are skipped, with the reason"

# The reason that a skipped test gives as it runs closes its name in the summary.
cp "$work/log" "$work/native.log"
awk 'FNR == NR {
		if (sub(/^[0-9]+\/[0-9]+ Test: /, "")) name = $0
		else if (sub(/.* # skipped: /, "")) reason[name] = $0
		next
	}
	sub(/^\t[0-9]+ - /, "") && sub(/ \(Skipped\)$/, "") {
		skipped++
		said = ($0 in reason) ? " (" reason[$0] ")" : ""
		if (said == "" || substr($0, length($0) - length(said) + 1) != said) {
			print "skipped, and its name does not say why: " $0
			unsaid++
		}
	}
	END {
		print skipped + 0 " skipped tests, " unsaid + 0 " without their reason"
		exit unsaid || !skipped
	}' \
	"$work/native/Testing/Temporary/LastTest.log" "$work/native.log" >"$work/log"
check $? "every test that is skipped says why in CTest's summary"

# The dev workflow, word for word, in a copy of the sources of its own, without any of dpkg's
# tools: configuring says in one status line what it leaves out.
dpkg_folder=$(dirname "$(command -v dpkg)")
dpkg_tools=$(cd "$dpkg_folder" && echo dpkg*)
mkdir "$work/tree"
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$work/tree" -xf -
gone "$dpkg_folder" "$dpkg_tools" "cd '$work/tree' && cmake --workflow --preset dev" \
	>"$work/log" 2>&1 &&
	[ "$(grep -c '^-- .*dpkg' "$work/log")" = 1 ] &&
	grep -q '^-- dpkg-query is not installed: the build leaves out the Debian copyright file' \
		"$work/log"
check $? "without dpkg's tools the dev workflow passes, and says in one line what it leaves out"

# A dpkg-query that is there and cannot be run is named as such, not as missing.
without "$dpkg_tools" "cmake -S '$work/tree' -B '$work/unrunnable' -DBUILD_TESTING=OFF" \
	>"$work/log" 2>&1 &&
	grep -q "^-- dpkg-query cannot be run ($dpkg_folder/dpkg-query is not executable): the build" \
		"$work/log"
check $? "with a dpkg-query that cannot be run, configuring says so, and what it leaves out"

# One step off the presets, as a user off Debian builds: no build type named, and CMake's
# own generator.
without "$dpkg_tools" "cmake -S '$work/tree' -B '$work/plain' -DCMAKE_EXPORT_COMPILE_COMMANDS=ON &&
	cmake --build '$work/plain'" >"$work/log" 2>&1 &&
	grep -q '^-- No build type is named: the build is Release, optimised and hardened' \
		"$work/log" &&
	grep -q -- ' -O3 -DNDEBUG ' "$work/plain/compile_commands.json" &&
	binds_now plain && protected plain && says_hardened plain
check $? "a build that names no build type is Release, optimised and hardened, and says so"

without "$dpkg_tools" "cd '$work/tree' && cmake --workflow --preset deb" >"$work/log" 2>&1
[ $? != 0 ] && grep -q "^The Debian package .* dpkg's tools: install the package dpkg-dev" \
	"$work/log"
check $? "without dpkg's tools the deb workflow stops and names the package"

without "$dpkg_tools" "cd '$work/tree' && cmake --preset rpm-x86_64" >"$work/log" 2>&1
[ $? != 0 ] && grep -q 'build on Debian, with the package dpkg' "$work/log"
check $? "without dpkg's tools the RPM build, whose notices name Debian's packages, stops"

cmake -S "$source" -B "$work/no-gtest" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
	>"$work/log" 2>&1
[ $? != 0 ] && grep -q 'install the package libgtest-dev' "$work/log"
check $? "without GoogleTest configuring stops and names the package"

cmake -S "$source" -B "$work/no-python" -G Ninja -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
	>"$work/log" 2>&1
[ $? != 0 ] && grep -q 'install the package python3' "$work/log"
check $? "without Python configuring the tests stops and names the package"

without wine "cd '$source' && cmake --preset windows -B '$work/windows' -DBUILD_TESTING=OFF" \
	>"$work/log" 2>&1
check $? "the Windows build with its tests off configures without Wine"

without wixl "cd '$source' && cmake --preset windows -B '$work/no-wixl' -DBUILD_TESTING=OFF" \
	>"$work/log" 2>&1
[ $? != 0 ] && grep -q 'packages wixl, msitools and faketime' "$work/log"
check $? "the Windows build stops without wixl and names the packages"

without wine "cd '$source' && cmake --preset windows -B '$work/windows-tests'" \
	>"$work/log" 2>&1
[ $? != 0 ] && grep -q 'install the packages wine and' "$work/log"
check $? "the Windows build with its tests stops without Wine and names the packages"

without aarch64-linux-gnu-g++ "cd '$source' && cmake --preset linux-aarch64 -B '$work/arm'" \
	>"$work/log" 2>&1
[ $? != 0 ] && grep -q 'needs a cross compiler: install the package' "$work/log"
check $? "the 64-bit ARM build stops without its cross compiler and names the package"

without rpmbuild "cd '$source' && cmake --preset rpm-x86_64 -B '$work/rpm'" >"$work/log" 2>&1
[ $? != 0 ] && grep -q 'install the package rpm' "$work/log"
check $? "the RPM build stops without rpmbuild and names the package"

without qemu-aarch64-static "cd '$source' && cmake --preset linux-aarch64 -B '$work/arm' &&
	cmake --build '$work/arm' && ctest --test-dir '$work/arm' -j 8" >"$work/log" 2>&1 &&
	grep -q "the program's tests (qemu-aarch64-static is not installed) (Skipped)" "$work/log"
check $? "without QEMU the 64-bit ARM program's tests are skipped, with the reason"

summary

# cmake --workflow --preset dist: builds every release as its own workflow (the Debian
# package; the Windows ZIP and installer after their tests under Wine; the Linux tarballs
# for x86_64, 64-bit and 32-bit ARM, the Debian packages for both ARMs and the RPMs for
# x86_64 and 64-bit ARM, each after its tests, under QEMU for ARM), packs the tracked files
# of the last commit into a source tarball, and leaves all of them with their bills of
# materials and their SHA-256 sums in one folder, build/dist/artifacts. A package of a
# further build joins them with its glob in the list below; its bill of materials comes
# from the facts that its build folder found of its program.
#
# The workflows share nothing but the sources, each building in a folder of its own, so
# they run side by side, as many at once as the build is given jobs; each prints all it
# said once it has ended.
#
# The source tarball is the last commit of a git work tree of glyphrotator's own; anywhere
# else there is no commit to pack, and configuring stops before anything is built. The
# packages are built from the work tree, so it must not differ from that commit.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
find_package(Git)
find_package(Python3 COMPONENTS Interpreter REQUIRED)
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
glyphrotator_work_tree(own ${PROJECT_SOURCE_DIR} "${GIT_EXECUTABLE}")
if(NOT own)
	message(FATAL_ERROR "The dist workflow packs the last commit of a git work tree of "
		"glyphrotator into the source tarball, and ${PROJECT_SOURCE_DIR} is none (or git "
		"is not installed). The deb, windows and linux-* workflows build the packages "
		"without git.")
endif()
set(git ${GIT_EXECUTABLE} -c safe.directory=${PROJECT_SOURCE_DIR})

set(artifacts ${PROJECT_BINARY_DIR}/artifacts)
# The packages of this version alone, whatever else the build folders hold.
set(release ${PROJECT_NAME}-${PROJECT_VERSION})
set(packages ${PROJECT_SOURCE_DIR}/build/release/${PROJECT_NAME}_${PROJECT_VERSION}_*.deb
	${PROJECT_SOURCE_DIR}/build/windows/${release}-win32.zip
	${PROJECT_SOURCE_DIR}/build/windows/${release}-win32.msi
	${PROJECT_SOURCE_DIR}/build/linux-x86_64/${release}-linux-x86_64.tar.gz
	${PROJECT_SOURCE_DIR}/build/linux-aarch64/${release}-linux-aarch64.tar.gz
	${PROJECT_SOURCE_DIR}/build/linux-armhf/${release}-linux-armhf.tar.gz
	${PROJECT_SOURCE_DIR}/build/deb-arm64/${PROJECT_NAME}_${PROJECT_VERSION}_arm64.deb
	${PROJECT_SOURCE_DIR}/build/deb-armhf/${PROJECT_NAME}_${PROJECT_VERSION}_armhf.deb
	${PROJECT_SOURCE_DIR}/build/rpm-x86_64/${release}-1.x86_64.rpm
	${PROJECT_SOURCE_DIR}/build/rpm-aarch64/${release}-1.aarch64.rpm)
set(source_tarball ${artifacts}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)

# git diff names the tracked files that differ from the last commit, and fails where any does:
# they are to be committed or stashed first.
add_custom_target(dist_committed
	COMMAND ${git} diff --stat --exit-code HEAD --
	COMMENT "Checking that the tracked files, which the packages are built from, are those of \
the last commit, which the source tarball packs"
	WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
set(workflows deb windows linux-x86_64 linux-aarch64 linux-armhf deb-arm64 deb-armhf
	rpm-x86_64 rpm-aarch64)
set(built "")
foreach(workflow IN LISTS workflows)
	add_custom_target(dist_${workflow}
		COMMAND ${CMAKE_COMMAND} --workflow --preset ${workflow} --fresh
		WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} VERBATIM)
	add_dependencies(dist_${workflow} dist_committed)
	list(APPEND built dist_${workflow})
endforeach()

# git archive gives the members of a tarball the modes 0664 and 0775 unless told otherwise.
add_custom_target(dist ALL
	COMMAND ${CMAKE_COMMAND} -E rm -rf ${artifacts}
	COMMAND ${CMAKE_COMMAND} -E make_directory ${artifacts}
	COMMAND ${git} -c tar.umask=0022 archive --format=tar.gz
		--prefix=${PROJECT_NAME}-${PROJECT_VERSION}/ --output=${source_tarball} HEAD
	COMMAND ${CMAKE_COMMAND} -D ARTIFACTS=${artifacts} -D SOURCE=${source_tarball}
		-D "PACKAGES=${packages}" -D PYTHON=${Python3_EXECUTABLE} -D VERSION=${PROJECT_VERSION}
		-D SOURCES=${PROJECT_SOURCE_DIR} -D GIT=${GIT_EXECUTABLE}
		-P ${CMAKE_CURRENT_LIST_DIR}/dist_sums.cmake
	WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
	USES_TERMINAL VERBATIM)
add_dependencies(dist ${built})

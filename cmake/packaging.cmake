# What ships with the program, and the packages: in a Linux build the target deb, or the
# package that GLYPHROTATOR_PACKAGE_FORMAT names, which cpack makes; in the Windows build the
# ZIP and the installer, and in a static Linux build the tarball, which cmake/pack.cmake packs
# with every build.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
find_package(Git QUIET)
include(${CMAKE_CURRENT_LIST_DIR}/notices.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)
glyphrotator_architecture()
# A preset names the processor that its package is for; the compiler must build for it.
set(GLYPHROTATOR_PROCESSOR "" CACHE STRING "The processor that the package is for")
if(GLYPHROTATOR_PROCESSOR AND NOT GLYPHROTATOR_PROCESSOR STREQUAL CMAKE_SYSTEM_PROCESSOR)
	message(FATAL_ERROR "This build is for ${GLYPHROTATOR_PROCESSOR}, and the compiler "
		"builds for ${CMAKE_SYSTEM_PROCESSOR}")
endif()
set(CPACK_PACKAGE_NAME glyphrotator)
if(WIN32)
	# A Windows user unpacks the program beside a README written for Windows, the licence and
	# the notices of the run-time code that the program holds, all in text with CR LF line
	# ends.
	configure_file(packaging/windows/README.txt README.txt @ONLY NEWLINE_STYLE CRLF)
	configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
	install(TARGETS glyphrotator RUNTIME DESTINATION .)
	install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt
		DESTINATION .)
	glyphrotator_notices(glyphrotator TEXT . CRLF SUFFIX .txt
		TITLE "The code of others in glyphrotator ${PROJECT_VERSION} for Windows")
	set(GLYPHROTATOR_PACKAGE ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win32)
	set(archive ${GLYPHROTATOR_PACKAGE}.zip)
elseif(GLYPHROTATOR_STATIC)
	# One folder for any Linux of the architecture: the program, stripped, with its manual
	# page, a README of how to install them and how to build the program again, the licence,
	# and the notices of the libraries linked into it.
	if(NOT GLYPHROTATOR_OLDEST_KERNEL)
		message(FATAL_ERROR "The oldest Linux that the program runs on is known for the "
			"processors of cmake/architectures.cmake only, not ${CMAKE_SYSTEM_PROCESSOR}")
	endif()
	configure_file(packaging/linux/README README @ONLY)
	glyphrotator_notices(glyphrotator TEXT .
		TITLE "The code of others in glyphrotator ${PROJECT_VERSION} for Linux on ${GLYPHROTATOR_TARBALL_ARCHITECTURE}")
	install(TARGETS glyphrotator RUNTIME DESTINATION .)
	install(FILES ${PROJECT_BINARY_DIR}/man/glyphrotator.1 ${PROJECT_BINARY_DIR}/README
		LICENSE DESTINATION .)
	set(GLYPHROTATOR_PACKAGE
		${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-linux-${GLYPHROTATOR_TARBALL_ARCHITECTURE})
	set(archive ${GLYPHROTATOR_PACKAGE}.tar.gz)
	set(strip --strip)
else()
	# The program goes on the PATH, with its manual page compressed as a distribution has it.
	# Debian has the changelog compressed beside the licence in a machine-readable copyright
	# file, which also names what the program holds of other packages; Fedora and openSUSE
	# have the licence as a file of its own in share/licenses, and the changelog in the
	# package's header. A build that makes one package lays out its files for it.
	set(GLYPHROTATOR_PACKAGE_FORMAT "" CACHE STRING "DEB or RPM: lay out the files for this \
package, make it with every build and test the program out of it; empty: Debian's layout, \
and the target deb")
	set_property(CACHE GLYPHROTATOR_PACKAGE_FORMAT PROPERTY STRINGS "" DEB RPM)
	if(NOT GLYPHROTATOR_PACKAGE_FORMAT MATCHES "^(DEB|RPM)?$")
		message(FATAL_ERROR "GLYPHROTATOR_PACKAGE_FORMAT is DEB, RPM or empty, "
			"not ${GLYPHROTATOR_PACKAGE_FORMAT}")
	endif()
	# A Debian package made with every build, or for another architecture, is named for it;
	# the target deb of a native build may leave the name to dpkg.
	if(NOT GLYPHROTATOR_PACKAGE_FORMAT STREQUAL "RPM" AND NOT GLYPHROTATOR_DEBIAN_ARCHITECTURE
	   AND (GLYPHROTATOR_PACKAGE_FORMAT OR CMAKE_CROSSCOMPILING))
		message(FATAL_ERROR "Debian's name for ${CMAKE_SYSTEM_PROCESSOR} is not in "
			"cmake/architectures.cmake")
	endif()
	find_program(GZIP gzip REQUIRED)
	file(STRINGS packaging/debian/changelog newest LIMIT_COUNT 1)
	if(NOT newest MATCHES "^glyphrotator \\(${PROJECT_VERSION}\\) ")
		message(FATAL_ERROR "packaging/debian/changelog begins with '${newest}', "
			"not with an entry for version ${PROJECT_VERSION}")
	endif()
	add_custom_command(OUTPUT man/glyphrotator.1.gz
		COMMAND ${GZIP} -9nkf man/glyphrotator.1
		DEPENDS ${PROJECT_BINARY_DIR}/man/glyphrotator.1 VERBATIM)
	set(documents man/glyphrotator.1.gz)

	install(TARGETS glyphrotator RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
	install(FILES ${PROJECT_BINARY_DIR}/man/glyphrotator.1.gz
		DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
	if(GLYPHROTATOR_PACKAGE_FORMAT STREQUAL "RPM")
		# Beside the licence, the notices of the code of others in the program, with the
		# licence texts they name.
		set(licenses ${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME})
		install(FILES LICENSE DESTINATION ${licenses})
		glyphrotator_notices(glyphrotator TEXT ${licenses}
			TITLE "The code of others in glyphrotator ${PROJECT_VERSION}")
		include(${CMAKE_CURRENT_LIST_DIR}/rpm_changelog.cmake)
		glyphrotator_rpm_changelog(${PROJECT_SOURCE_DIR}/packaging/debian/changelog
			${PROJECT_BINARY_DIR}/rpm/changelog 1)
	else()
		# An RPM's changelog is in its header; Debian's stands in the package's documents.
		add_custom_command(OUTPUT doc/changelog.gz
			COMMAND ${CMAKE_COMMAND} -E copy
				${PROJECT_SOURCE_DIR}/packaging/debian/changelog doc/changelog
			COMMAND ${GZIP} -9nf doc/changelog
			DEPENDS packaging/debian/changelog VERBATIM)
		list(APPEND documents doc/changelog.gz)
		if(GLYPHROTATOR_DPKG_QUERY OR GLYPHROTATOR_PACKAGE_FORMAT)
			glyphrotator_notices(glyphrotator DEBIAN ${PROJECT_BINARY_DIR}/doc/copyright)
			install(FILES ${PROJECT_BINARY_DIR}/doc/copyright
				${PROJECT_BINARY_DIR}/doc/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
		else()
			# Off Debian the program is built, tested and installed all the same; what names
			# Debian's packages is left out, and the licence stands in the copyright file's place.
			message(STATUS "${GLYPHROTATOR_DPKG_QUERY_MISSING}: the build leaves out the Debian "
				"copyright file, with the notices of the code of others in the program, their "
				"tests and the Debian package, and installs LICENSE in the copyright file's place")
			install(FILES LICENSE ${PROJECT_BINARY_DIR}/doc/changelog.gz
				DESTINATION ${CMAKE_INSTALL_DOCDIR})
		endif()
	endif()
	add_custom_target(documents ALL DEPENDS ${documents})
endif()

set(CPACK_PACKAGE_VENDOR "the glyphrotator authors")
# There is no address to write to yet, and the reserved .invalid domain says so.
set(CPACK_PACKAGE_CONTACT "glyphrotator authors <maintainers@glyphrotator.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "encrypt or decrypt one word with the Caesar shift cipher")
# The Windows program is stripped as it is linked.
if(NOT WIN32)
	set(CPACK_STRIP_FILES ON)
endif()

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Cross-compiled, the package is for Debian's architecture of the compiler, not of dpkg.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ${GLYPHROTATOR_DEBIAN_ARCHITECTURE})
# The long description, under the one-line summary above; its lines fit 80 columns.
set(CPACK_PACKAGE_DESCRIPTION
	"glyphrotator is a small interactive console program. It asks whether to
encrypt, decrypt or show its version, then for a word and a key, and writes
the word shifted by the key's number of places in the alphabet on one line.
Capital letters shift in their own alphabet; every other byte is kept. The
answers may also come on one line from a pipe or a file.")

if(CMAKE_CROSSCOMPILING AND NOT archive AND NOT GLYPHROTATOR_PACKAGE_FORMAT STREQUAL "RPM")
	# dpkg-shlibdeps takes the version of the C library that the program needs from the
	# symbols file of Debian's own C library of the architecture, which the cross tool chain's
	# copy has none of, installed beside the machine's own.
	if(NOT EXISTS /lib/${CMAKE_CXX_LIBRARY_ARCHITECTURE}/libc.so.6)
		message(FATAL_ERROR "The package's dependency comes from the C library of "
			"${GLYPHROTATOR_DEBIAN_ARCHITECTURE}: install the package "
			"libc6:${GLYPHROTATOR_DEBIAN_ARCHITECTURE} (after dpkg --add-architecture "
			"${GLYPHROTATOR_DEBIAN_ARCHITECTURE} && apt-get update)")
	endif()
elseif(GLYPHROTATOR_PACKAGE_FORMAT STREQUAL "RPM")
	# An RPM as Fedora and openSUSE make them: the project's description, which is capitalised,
	# as its summary, the licence marked as such, and the changelog of packaging/debian/changelog.
	# The files are finished already: rpm's own finishing would strip the program and compress
	# the page again with the builder's tools, which know no other architecture. The payload is
	# compressed with xz, which every rpm of the last decade reads.
	if(NOT GLYPHROTATOR_RPM_ARCHITECTURE)
		message(FATAL_ERROR "RPM's name for ${CMAKE_SYSTEM_PROCESSOR} is not in "
			"cmake/architectures.cmake")
	endif()
	find_program(GLYPHROTATOR_RPMBUILD rpmbuild)
	if(NOT GLYPHROTATOR_RPMBUILD)
		message(FATAL_ERROR "cpack builds the RPM with rpmbuild: install the package rpm")
	endif()
	set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
	set(CPACK_RPM_PACKAGE_ARCHITECTURE ${GLYPHROTATOR_RPM_ARCHITECTURE})
	set(CPACK_RPM_PACKAGE_RELEASE 1)
	# The licence is that of all that the program holds, which cmake/cpack_time.cmake reads
	# from the facts of its link as cpack packs.
	set(CPACK_GLYPHROTATOR_FACTS ${PROJECT_BINARY_DIR}/notices/facts.json)
	set(CPACK_RPM_PACKAGE_SUMMARY "${PROJECT_DESCRIPTION}")
	set(CPACK_RPM_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
	set(CPACK_RPM_CHANGELOG_FILE ${PROJECT_BINARY_DIR}/rpm/changelog)
	set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
	# The licence and the notices, with the licence texts that they name, are the package's
	# licences, whatever the names of the texts.
	set(CPACK_RPM_USER_FILELIST
		"%license /usr/${CMAKE_INSTALL_DATAROOTDIR}/licenses/${PROJECT_NAME}/*")
	# The folders that the system owns already.
	set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION /usr/share/man /usr/share/man/man1
		/usr/share/licenses)
	# Fedora and openSUSE install into /usr and nowhere else.
	set(CPACK_PACKAGE_RELOCATABLE OFF)
	set(CPACK_RPM_SPEC_INSTALL_POST /bin/true)
	set(CPACK_RPM_COMPRESSION_TYPE xz)
	# Two builds of one commit give the same package: its files take the time of
	# SOURCE_DATE_EPOCH, which rpm names as the build time too, and it names no build host.
	# rpm adds no links of build ids, which would make the package own more than its files.
	set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/rpm_times.cmake)
	# The header's platform and flags are those of the program, not rpm's defaults for the
	# machine that packs it: the compiler's target, and the flags of every source of the
	# program, the project's hardening and the packager's among them, in the order that
	# CMake gives them: the flags of every build and of its type, the program's for
	# position-independent code, where it is that, and the preprocessor's.
	string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
	get_target_property(pie glyphrotator POSITION_INDEPENDENT_CODE)
	if(pie)
		list(JOIN CMAKE_CXX_COMPILE_OPTIONS_PIE " " pie)
	else()
		set(pie "")
	endif()
	string(REGEX REPLACE " +" " " optflags
		"${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}} ${pie} ${GLYPHROTATOR_CPPFLAGS}")
	string(STRIP "${optflags}" optflags)
	set(CPACK_RPM_SPEC_MORE_DEFINE "%define use_source_date_epoch_as_buildtime 1
%define clamp_mtime_to_source_date_epoch 1
%define _buildhost reproducible
%define _build_id_links none
%define _target_platform ${CMAKE_CXX_LIBRARY_ARCHITECTURE}
%define optflags ${optflags}
%define packager ${CPACK_PACKAGE_CONTACT}")
endif()

# Two builds of one commit give the same packages. cpack gives the members of a Debian
# package the time of SOURCE_DATE_EPOCH, root as their owner and a fixed order; where that
# time is not set, cmake/source_date.cmake finds it as cpack packs, so that a new commit needs
# no new configure. The folders that cpack makes for the package have fixed modes, and the
# files that it makes take theirs from the umask, so it packs under the umask 022.
set(CPACK_GLYPHROTATOR_GIT "${GIT_EXECUTABLE}")
set(CPACK_GLYPHROTATOR_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_time.cmake)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
	GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)

if(archive)
	# cpack's ZIP and tarballs would hold the builder's user, and a ZIP local time, so these
	# are packed by cmake/pack.cmake from the files as they are installed.
	set(stage ${PROJECT_BINARY_DIR}/stage)
	set(pack ${CMAKE_COMMAND} -D PYTHON=${Python3_EXECUTABLE}
		-D SOURCES=${PROJECT_SOURCE_DIR} -D GIT=${GIT_EXECUTABLE}
		-D FOLDER=${stage}/${GLYPHROTATOR_PACKAGE})
	set(packed ${archive})
	if(WIN32)
		# The installer, packed by cmake/installer.py with wixl, holds the very files that the
		# ZIP is packed from, and puts their folder on the PATH. wixl runs under faketime.
		find_program(WIXL wixl)
		find_program(WIXL_HEAT wixl-heat)
		find_program(MSIBUILD msibuild)
		find_program(MSIINFO msiinfo)
		find_program(FAKETIME faketime)
		if(NOT WIXL OR NOT WIXL_HEAT OR NOT MSIBUILD OR NOT MSIINFO OR NOT FAKETIME)
			message(FATAL_ERROR "${GLYPHROTATOR_PACKAGE}.msi is built by wixl, wixl-heat, "
				"msibuild and msiinfo, under faketime: install the packages wixl, msitools and "
				"faketime")
		endif()
		set(installer ${GLYPHROTATOR_PACKAGE}.msi)
		list(APPEND packed ${installer})
		set(GLYPHROTATOR_INSTALLER_ARGUMENTS --wixl ${WIXL} --wixl-heat ${WIXL_HEAT}
			--msibuild ${MSIBUILD}
			--msiinfo ${MSIINFO} --faketime ${FAKETIME}
			--template ${PROJECT_SOURCE_DIR}/packaging/windows/glyphrotator.wxs
			"--define=Manufacturer=${CPACK_PACKAGE_VENDOR}"
			"--define=Description=${PROJECT_DESCRIPTION}"
			# The file version and the language (US English) that
			# packaging/windows/glyphrotator.rc.in gives the program.
			"--file-version=glyphrotator.exe=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0,1033")
		# The arguments reach pack.cmake as one list, whose semicolons the command keeps.
		list(JOIN GLYPHROTATOR_INSTALLER_ARGUMENTS "$<SEMICOLON>" arguments)
		set(pack_installer COMMAND ${pack} -D OUTPUT=${PROJECT_BINARY_DIR}/${installer}
			"-D ARGUMENTS=--version$<SEMICOLON>${PROJECT_VERSION}$<SEMICOLON>${arguments}"
			-P ${PROJECT_SOURCE_DIR}/cmake/pack.cmake)
	endif()
	list(JOIN packed " and " packing)
	add_custom_target(package_archive ALL
		COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
		COMMAND ${CMAKE_COMMAND} --install ${PROJECT_BINARY_DIR}
			--prefix ${stage}/${GLYPHROTATOR_PACKAGE} ${strip}
		COMMAND ${pack} -D OUTPUT=${PROJECT_BINARY_DIR}/${archive}
			-P ${PROJECT_SOURCE_DIR}/cmake/pack.cmake
		${pack_installer}
		BYPRODUCTS ${packed}
		COMMENT "Packing ${packing}" VERBATIM)
	add_dependencies(package_archive glyphrotator glyphrotator_notices)
elseif(NOT GLYPHROTATOR_DPKG_QUERY AND NOT GLYPHROTATOR_PACKAGE_FORMAT)
	set(missing "The Debian package is made with dpkg's tools: install the package dpkg-dev")
	add_custom_target(deb COMMAND ${CMAKE_COMMAND} -E echo "${missing}, and configure again"
		COMMAND ${CMAKE_COMMAND} -E false VERBATIM)
else()
	# The target deb, or rpm, and the name of the package it makes. dpkg-shlibdeps is told the
	# architecture that the package is for.
	if(GLYPHROTATOR_PACKAGE_FORMAT STREQUAL "RPM")
		set(generator RPM)
		set(GLYPHROTATOR_PACKAGE ${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CPACK_RPM_PACKAGE_RELEASE})
		string(APPEND GLYPHROTATOR_PACKAGE .${GLYPHROTATOR_RPM_ARCHITECTURE})
	else()
		set(generator DEB)
		set(GLYPHROTATOR_PACKAGE
			${CPACK_PACKAGE_NAME}_${PROJECT_VERSION}_${GLYPHROTATOR_DEBIAN_ARCHITECTURE})
		if(GLYPHROTATOR_DEBIAN_ARCHITECTURE)
			set(environment DEB_HOST_ARCH=${GLYPHROTATOR_DEBIAN_ARCHITECTURE})
		endif()
	endif()
	string(TOLOWER ${generator} target)
	# cpack builds the target preinstall before it packs, which would build everything,
	# this package among it, again were the package made with every build.
	if(GLYPHROTATOR_PACKAGE_FORMAT)
		set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
		set(every_build ALL)
	endif()
	set(run_cpack [[umask 022 && exec "$0" "$@"]])
	# rpmbuild takes no folder whose path holds a space: from such a build folder, cpack makes
	# the RPM in a staging folder of its own, under TMPDIR, and the RPM is moved into the build
	# folder, the same bytes as if it had been made there, since nothing in it names the
	# folder that it was made in.
	if(generator STREQUAL "RPM" AND PROJECT_BINARY_DIR MATCHES " ")
		set(run_cpack [[umask 022 && stage=$(mktemp -d) && trap 'rm -rf "$stage"' EXIT &&]]
			[["$0" "$@" -B "$stage" && mv "$stage"/*.rpm .]])
		list(JOIN run_cpack " " run_cpack)
	endif()
	add_custom_target(${target} ${every_build}
		COMMAND sh -c "${run_cpack}" ${CMAKE_COMMAND} -E env ${environment}
			${CMAKE_CPACK_COMMAND} -G ${generator}
		WORKING_DIRECTORY ${PROJECT_BINARY_DIR} USES_TERMINAL VERBATIM)
	add_dependencies(${target} glyphrotator documents glyphrotator_notices)
endif()

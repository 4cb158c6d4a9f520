# The tests of a build that makes a Debian package or an RPM run on the program and its
# manual page as they ship: installed out of the package, which the build makes, into a
# folder of their own. A test checks the package itself: its fields, its files, the C library
# that it depends on, and a program for its architecture that is hardened and stripped.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
string(TOLOWER ${GLYPHROTATOR_PACKAGE_FORMAT} extension)
set(package ${PROJECT_BINARY_DIR}/${GLYPHROTATOR_PACKAGE}.${extension})
set(root ${CMAKE_CURRENT_BINARY_DIR}/installed)
set(program ${root}/usr/bin/glyphrotator)
set(page ${CMAKE_CURRENT_BINARY_DIR}/glyphrotator.1)
# What the package says of the code of others in the program: a Debian package in its
# copyright file, an RPM in notices beside its licence, with the licence texts they name;
# the libraries that the program loads, each as the system that the package is for has it.
if(GLYPHROTATOR_PACKAGE_FORMAT STREQUAL "RPM")
	set(shipped_notices ${root}/usr/share/licenses/glyphrotator/THIRD-PARTY-NOTICES)
else()
	set(shipped_notices ${root}/usr/share/doc/glyphrotator/copyright)
endif()
list(APPEND shipped_notices --package ${package})
add_test(NAME install
	COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/release/install_package.sh install ${package} ${root}
		${page})
set_tests_properties(install PROPERTIES FIXTURES_SETUP shipped)

if(NOT GLYPHROTATOR_INTERPRETER)
	message(FATAL_ERROR "The interpreter of programs for ${CMAKE_SYSTEM_PROCESSOR} is not known")
endif()
add_test(NAME package
	COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/release/linux_package.py
		--version=${PROJECT_VERSION} --debian-architecture=${GLYPHROTATOR_DEBIAN_ARCHITECTURE}
		--rpm-architecture=${GLYPHROTATOR_RPM_ARCHITECTURE}
		--interpreter=${GLYPHROTATOR_INTERPRETER}
		--readelf=${CMAKE_READELF} --strip=${CMAKE_STRIP} --built=$<TARGET_FILE:glyphrotator>
		--page=${PROJECT_BINARY_DIR}/man/glyphrotator.1 --sources=${PROJECT_SOURCE_DIR}
		--cmake=${CMAKE_COMMAND} --git=${GIT_EXECUTABLE}
		--compile-commands=${PROJECT_BINARY_DIR}/compile_commands.json ${package} ${root})

# The tests of a static Linux build run on the program and its manual page as they ship: out
# of the tarball, which the build packs. A test checks the tarball itself: what it holds,
# and that its program is static, linked with musl and no part of glibc, of the right
# architecture, hardened and stripped.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/unpacked/${GLYPHROTATOR_PACKAGE})
set(program ${unpacked}/glyphrotator)
set(page ${unpacked}/glyphrotator.1)
set(tarball ${PROJECT_BINARY_DIR}/${GLYPHROTATOR_PACKAGE}.tar.gz)
add_test(NAME unpack
	COMMAND ${CMAKE_COMMAND} -D ARCHIVE=${tarball} -D INTO=${CMAKE_CURRENT_BINARY_DIR}/unpacked
		-P ${CMAKE_CURRENT_LIST_DIR}/unpack.cmake)
set_tests_properties(unpack PROPERTIES FIXTURES_SETUP shipped)

# Under an emulator, strace would see the emulator's files as well as the program's.
find_program(STRACE strace)
if(emulator)
	set(run_shipped --emulator=${emulator})
elseif(CMAKE_CROSSCOMPILING)
	set(run_shipped --cannot-run)
elseif(STRACE)
	set(run_shipped --strace=${STRACE})
endif()
add_test(NAME tarball
	COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/linux_tarball.py
		--version=${PROJECT_VERSION} --architecture=${GLYPHROTATOR_TARBALL_ARCHITECTURE}
		--kernel=${GLYPHROTATOR_OLDEST_KERNEL} --readelf=${CMAKE_READELF}
		--objdump=${CMAKE_OBJDUMP}
		--strip=${CMAKE_STRIP} --built=$<TARGET_FILE:glyphrotator>
		--map=${PROJECT_BINARY_DIR}/notices/glyphrotator.map ${run_shipped}
		--sources=${PROJECT_SOURCE_DIR} ${tarball})

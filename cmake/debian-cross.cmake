# What every cross tool chain of Debian's shares, included by the file of each architecture
# after it has set CMAKE_SYSTEM_PROCESSOR and GLYPHROTATOR_TRIPLET: the compilers of the
# package g++-TRIPLET, and the C library and headers that they build against in /usr/TRIPLET.
# The tests, where they are built, run under QEMU's user-mode emulator (tests/CMakeLists.txt).
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set(CMAKE_SYSTEM_NAME Linux)

# GoogleTest, built here for the tests, needs the C compiler too.
find_program(GLYPHROTATOR_CROSS_CXX ${GLYPHROTATOR_TRIPLET}-g++)
find_program(GLYPHROTATOR_CROSS_CC ${GLYPHROTATOR_TRIPLET}-gcc)
if(NOT GLYPHROTATOR_CROSS_CXX OR NOT GLYPHROTATOR_CROSS_CC)
	message(FATAL_ERROR "The build for ${CMAKE_SYSTEM_PROCESSOR} needs a cross compiler: "
		"install the package g++-${GLYPHROTATOR_TRIPLET}")
endif()
set(CMAKE_CXX_COMPILER ${GLYPHROTATOR_CROSS_CXX})
set(CMAKE_C_COMPILER ${GLYPHROTATOR_CROSS_CC})

set(CMAKE_FIND_ROOT_PATH /usr/${GLYPHROTATOR_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

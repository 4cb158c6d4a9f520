# The project's own compiler and linker flags. Its hardening comes before the flags of the
# user or a packager (CXXFLAGS, CPPFLAGS and LDFLAGS, which CMake reads at the first
# configure, or CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS), so that theirs win where the two
# disagree: -fno-stack-protector or -Wl,-z,lazy there undoes the project's choice.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
option(GLYPHROTATOR_HARDENING
	"Harden the optimised Linux programs; OFF leaves hardening to the packager's flags" ON)

# CMake reads no CPPFLAGS, where dpkg-buildflags puts -D_FORTIFY_SOURCE=2; they are taken in
# at the first configure, like CXXFLAGS.
set(GLYPHROTATOR_CPPFLAGS "$ENV{CPPFLAGS}" CACHE STRING
	"Preprocessor flags for every source (CPPFLAGS at the first configure)")
separate_arguments(cppflags UNIX_COMMAND "${GLYPHROTATOR_CPPFLAGS}")
add_compile_options(${cppflags})

# The output names no folder of the machine that built it, so that two builds of one commit
# in different folders give the same bytes.
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
	# The build folder comes last, for it wins where it lies within the sources.
	add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.
		-ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
endif()

# The warnings, for every target of the project (and none of GoogleTest's).
set(warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
add_library(glyphrotator_warnings INTERFACE)
target_compile_options(glyphrotator_warnings INTERFACE
	"$<$<CXX_COMPILER_ID:GNU,Clang>:${warnings}>" $<$<CXX_COMPILER_ID:MSVC>:/W4>)

# What the programs of the project link with, beyond the flags below.
add_library(glyphrotator_hardening INTERFACE)
if(WIN32 AND MINGW)
	# Windows loads the program at a random address with data that cannot be run, and need
	# not make its terminal-server adjustments for it. Its header claims the oldest Windows
	# that the tests have run on (Wine presents itself as Windows 7 SP1), not NT 4.0, and
	# no build time.
	target_link_options(glyphrotator_hardening INTERFACE
		LINKER:--dynamicbase LINKER:--nxcompat LINKER:--tsaware
		LINKER:--major-os-version=6 LINKER:--minor-os-version=1
		LINKER:--major-subsystem-version=6 LINKER:--minor-subsystem-version=1
		LINKER:--no-insert-timestamp)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang"
       AND GLYPHROTATOR_HARDENING)
	include(CheckPIESupported)
	check_pie_supported()
	set(CMAKE_POSITION_INDEPENDENT_CODE ON)

	# Fortification needs the optimiser, so the rest is for the optimised build types (a
	# generator of several configurations, with no CMAKE_BUILD_TYPE, gets none of it). It
	# goes at the front of CMAKE_CXX_FLAGS, since the flags of a target come after the user's.
	string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
	if(build_type MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
		# Each flag is asked for as the build uses it, on the compiler's line and the
		# linker's, with warnings as errors: clang only warns of a flag that does nothing for
		# the target, as -mbranch-protection=standard does nothing for x86_64, and a build
		# whose warnings are errors stops at it.
		include(CheckCXXCompilerFlag)
		function(glyphrotator_check_flag flag variable)
			set(CMAKE_REQUIRED_FLAGS -Werror)
			set(CMAKE_REQUIRED_LINK_OPTIONS ${flag} -Werror)
			check_cxx_compiler_flag(${flag} ${variable})
		endfunction()
		glyphrotator_check_flag(-fstack-clash-protection GLYPHROTATOR_HAS_STACK_CLASH_PROTECTION)
		glyphrotator_check_flag(-fcf-protection GLYPHROTATOR_HAS_CF_PROTECTION)
		glyphrotator_check_flag(-mbranch-protection=standard GLYPHROTATOR_HAS_BRANCH_PROTECTION)
		set(hardening -fstack-protector-strong)
		if(GLYPHROTATOR_HAS_STACK_CLASH_PROTECTION)
			list(APPEND hardening -fstack-clash-protection)
		endif()
		# Control-flow protection in the hardware's own way: CET's marks on x86_64; on 64-bit
		# ARM, return addresses signed (PAC) and branch targets marked (BTI).
		if(GLYPHROTATOR_HAS_CF_PROTECTION)
			list(APPEND hardening -fcf-protection)
		endif()
		if(GLYPHROTATOR_HAS_BRANCH_PROTECTION)
			list(APPEND hardening -mbranch-protection=standard)
		endif()
		# A level of fortification that the user chose, for every build or for this one,
		# is kept: a second definition would be redefined, with a warning.
		set(users "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ${GLYPHROTATOR_CPPFLAGS}")
		if(NOT users MATCHES "_FORTIFY_SOURCE")
			list(APPEND hardening -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
		endif()
		list(JOIN hardening " " hardening)
		string(PREPEND CMAKE_CXX_FLAGS "${hardening} ")
		# Code in a segment of its own, apart from the read-only data and the symbols: the
		# x86_64 linker does so by default, the 64-bit ARM one only when asked.
		include(CheckLinkerFlag)
		check_linker_flag(CXX LINKER:-z,separate-code GLYPHROTATOR_HAS_SEPARATE_CODE)
		set(linking "-Wl,-z,relro -Wl,-z,now")
		if(GLYPHROTATOR_HAS_SEPARATE_CODE)
			string(APPEND linking " -Wl,-z,separate-code")
		endif()
		string(PREPEND CMAKE_EXE_LINKER_FLAGS "${linking} ")
	endif()
endif()

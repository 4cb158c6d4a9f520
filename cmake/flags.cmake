# The project's own compiler and linker flags. They go on its targets, after the flags of the
# user or a packager (CXXFLAGS and LDFLAGS, which CMake reads at the first configure, or
# CMAKE_CXX_FLAGS and CMAKE_EXE_LINKER_FLAGS), so that neither replaces the other.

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

# Hardening, for the programs of the project.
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
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
	include(CheckPIESupported)
	check_pie_supported()
	set(CMAKE_POSITION_INDEPENDENT_CODE ON)

	# Fortification needs the optimiser, so all of this is for the optimised builds.
	set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
	include(CheckCXXCompilerFlag)
	check_cxx_compiler_flag(-fstack-clash-protection GLYPHROTATOR_HAS_STACK_CLASH_PROTECTION)
	check_cxx_compiler_flag(-fcf-protection GLYPHROTATOR_HAS_CF_PROTECTION)
	target_compile_options(glyphrotator_hardening INTERFACE
		$<${optimised}:-fstack-protector-strong>
		$<$<AND:${optimised},$<BOOL:${GLYPHROTATOR_HAS_STACK_CLASH_PROTECTION}>>:-fstack-clash-protection>
		$<$<AND:${optimised},$<BOOL:${GLYPHROTATOR_HAS_CF_PROTECTION}>>:-fcf-protection>)
	# A packager who chose a level of fortification keeps it.
	if(NOT "${CMAKE_CXX_FLAGS} ${GLYPHROTATOR_CPPFLAGS}" MATCHES "_FORTIFY_SOURCE")
		target_compile_definitions(glyphrotator_hardening INTERFACE
			$<${optimised}:_FORTIFY_SOURCE=2>)
	endif()
	target_link_options(glyphrotator_hardening INTERFACE
		"$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
endif()

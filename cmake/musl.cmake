# musl, a C library to link programs statically with. Linked statically, a program holds
# only the few parts of musl that it calls, under the MIT licence, which asks nothing of
# whoever passes the program on but the notice; musl's start reads no locale and loads
# nothing. Debian's package musl-dev has it for the machine's own architecture, and
# musl-dev:ARCH for another once dpkg --add-architecture ARCH has added it, in the folders
# /usr/include/TRIPLET and /usr/lib/TRIPLET, named after the GNU C library's triplet with
# musl for gnu: x86_64-linux-musl, aarch64-linux-musl, arm-linux-musleabihf.
#
# A target that links with glyphrotator_musl is compiled against musl's headers and linked
# statically with musl, by the build's own compiler, which was built for the GNU C library.
# Where musl is not installed, there is no such target, and GLYPHROTATOR_MUSL_MISSING says
# what to install.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/architectures.cmake)

function(glyphrotator_find_musl)
	glyphrotator_architecture()
	string(REPLACE "-gnu" "-musl" musl "${CMAKE_CXX_LIBRARY_ARCHITECTURE}")
	if(NOT EXISTS /usr/include/${musl}/stdio.h OR NOT EXISTS /usr/lib/${musl}/libc.a)
		set(package musl-dev:${GLYPHROTATOR_DEBIAN_ARCHITECTURE})
		if(CMAKE_CROSSCOMPILING)
			string(APPEND package " (after dpkg --add-architecture "
				"${GLYPHROTATOR_DEBIAN_ARCHITECTURE} && apt-get update)")
		endif()
		set(GLYPHROTATOR_MUSL_MISSING "install the package ${package}" PARENT_SCOPE)
		return()
	endif()
	set(GLYPHROTATOR_MUSL_MISSING "" PARENT_SCOPE)

	# -nostdinc drops every folder of headers that the compiler knows, glibc's among
	# them. The folders of GCC's C++ library, libstdc++, come back first, in the
	# compiler's order: their C++ headers, such as <cstdio>, include the C library's
	# after themselves. The program uses only those that need no code of the library
	# (<algorithm>, <cstdint>, <cstring> and the like). musl's headers follow, then
	# GCC's own (<stddef.h> and the intrinsics), where musl's own musl-gcc puts them.
	set(headers -nostdinc)
	foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
		if(folder MATCHES "/c\\+\\+/")
			list(APPEND headers "SHELL:-isystem ${folder}")
		endif()
	endforeach()
	execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=include
		OUTPUT_VARIABLE gcc_headers OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
	list(APPEND headers "SHELL:-isystem /usr/include/${musl}"
		"SHELL:-isystem ${gcc_headers}")
	add_library(glyphrotator_musl INTERFACE)
	# libstdc++ was configured for glibc, and its <bits/os_defines.h> asks glibc's
	# __GLIBC_PREREQ whether the program is built with some version of glibc: with musl,
	# with none. The answer touches only gets, isinf, isnan and threads, which the
	# program does not use. musl has no fortified functions, so the hardening's
	# -D_FORTIFY_SOURCE=2 changes nothing here.
	target_compile_options(glyphrotator_musl
		INTERFACE ${headers} "-D__GLIBC_PREREQ(major,minor)=0")

	# -B has the driver take the start files and the libraries from musl's folder first.
	# -nodefaultlibs leaves out libstdc++, which Debian built for glibc and of which the
	# program uses nothing; the libraries are named instead, in one group, since each
	# calls the other: GCC's run-time library, with the unwinder that the unwinding
	# tables of 32-bit ARM name, and musl's C library. The -static-pie goes last on the
	# line, after the -pie that CMake adds for position-independent code, which it undoes.
	#
	# musl's start file rcrt1.o relocates the program itself as it starts, so that the
	# program is a static position-independent executable on every architecture. GCC's
	# driver for 32-bit ARM takes rcrt1.o for -static-pie, but still names glibc's loader
	# and links as for a shared C library; so the linker is told itself what the driver
	# tells it elsewhere: link statically, name no loader, and leave the code without
	# relocations.
	target_link_options(glyphrotator_musl INTERFACE -B/usr/lib/${musl}/ -nodefaultlibs
		LINKER:-static LINKER:--no-dynamic-linker LINKER:-z,text)
	target_link_libraries(glyphrotator_musl
		INTERFACE -static-pie "$<LINK_GROUP:RESCAN,gcc,gcc_eh,c>")
endfunction()

glyphrotator_find_musl()

# What dpkg-shlibdeps needs to know, for a cross-compiled Debian package, the version of the
# C library that the program needs: a copy of the C library of the cross tool chain, with a
# symbols file. Debian's own C library of the architecture names, for each of its symbols,
# the version that brought it; the tool chain's copy has no such file, only one that names
# the version it was built from, more than a program may need. The GNU C library gives each
# symbol the version of the release that brought it (open@GLIBC_2.4), so the symbols file
# names that release for each symbol, as Debian's does.
# Usage: glyphrotator_debian_symbols(FOLDER SYSROOT READELF); dpkg-shlibdeps -lFOLDER/lib
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
function(glyphrotator_debian_symbols folder sysroot readelf)
	file(GLOB libraries ${sysroot}/lib/libc.so.6 ${sysroot}/lib/ld-linux*.so.*)
	if(NOT libraries)
		message(FATAL_ERROR "${sysroot}/lib holds no C library")
	endif()
	set(symbols "")
	foreach(library IN LISTS libraries)
		execute_process(COMMAND ${readelf} -W --dyn-syms ${library} OUTPUT_VARIABLE table
			COMMAND_ERROR_IS_FATAL ANY)
		# The symbols that the library defines, each with its version.
		string(REGEX MATCHALL " (ABS|[0-9]+) [^ @\n]+@@?GLIBC_[0-9.]+\n" defined "${table}")
		get_filename_component(soname ${library} NAME)
		string(APPEND symbols "${soname} libc6 #MINVER#\n")
		foreach(symbol IN LISTS defined)
			string(REGEX REPLACE " [^ ]+ ([^ @]+)@@?GLIBC_([0-9.]+)\n" " \\1@GLIBC_\\2 \\2\n"
				line "${symbol}")
			string(APPEND symbols "${line}")
		endforeach()
	endforeach()
	file(WRITE ${folder}/DEBIAN/symbols "${symbols}")
	file(COPY ${libraries} DESTINATION ${folder}/lib)
endfunction()

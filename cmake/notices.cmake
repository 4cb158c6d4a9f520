# What a release says of the code of others in its program. The linker writes a map of the
# program's link, and after each link cmake/notices.py finds in it every object and library
# that went in, with the Debian package, version and licence of each, as the build machine's
# dpkg database has them: notices/facts.json of the build folder. The notices that ship,
# the Debian copyright file and, in the dist workflow, the bill of materials of each package
# of the folder come from those facts alone.
#
# A release asks for what it ships with one call:
#   glyphrotator_notices(<program target>
#       [TEXT <install destination> TITLE <title> [CRLF] [SUFFIX <suffix>]]
#       [DEBIAN <copyright file to write>])
# TEXT installs THIRD-PARTY-NOTICES<suffix> and the licence texts it names into the
# destination; DEBIAN writes the DEP-5 copyright file from packaging/debian/copyright.in.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_FOUND)
	message(FATAL_ERROR "The notices of what the program holds are written by a Python "
		"script: install the package python3")
endif()
# A build of the program alone for the system it runs on needs no notices: without
# dpkg-query it makes none (cmake/packaging.cmake). A release that ships them stops.
find_program(GLYPHROTATOR_DPKG_QUERY dpkg-query)
# find_program takes only a file that can be run; one on the PATH that cannot be run, as a
# sandbox or a broken package may leave it, is named as such rather than as missing.
if(NOT GLYPHROTATOR_DPKG_QUERY)
	find_file(dpkg_query_file dpkg-query PATHS ENV PATH NO_DEFAULT_PATH NO_CACHE)
	if(dpkg_query_file)
		set(GLYPHROTATOR_DPKG_QUERY_MISSING
			"dpkg-query cannot be run (${dpkg_query_file} is not executable)")
	else()
		set(GLYPHROTATOR_DPKG_QUERY_MISSING "dpkg-query is not installed")
	endif()
endif()

function(glyphrotator_notices target)
	if(NOT GLYPHROTATOR_DPKG_QUERY)
		message(FATAL_ERROR "The notices name the Debian packages that the program's parts "
			"come from, as dpkg-query tells them: build on Debian, with the package dpkg")
	endif()
	cmake_parse_arguments(PARSE_ARGV 1 arg "CRLF" "TEXT;TITLE;SUFFIX;DEBIAN" "")
	set(script ${PROJECT_SOURCE_DIR}/cmake/notices.py)
	set(notices ${PROJECT_BINARY_DIR}/notices)
	set(facts ${notices}/facts.json)
	set(readelf ${CMAKE_READELF})
	if(NOT readelf)
		set(readelf readelf)
	endif()
	target_link_options(${target} PRIVATE LINKER:-Map=${notices}/${target}.map)
	# The map is read for the linker's English words, which a translated linker writes in
	# the builder's language instead: the link runs in the C locale, through the launcher
	# that the target had, if any. gettext heeds LANGUAGE in no locale but C; it goes too.
	get_target_property(launcher ${target} CXX_LINKER_LAUNCHER)
	if(NOT launcher)
		set(launcher "")
	endif()
	set_property(TARGET ${target} PROPERTY CXX_LINKER_LAUNCHER
		${CMAKE_COMMAND} -E env --unset=LANGUAGE LC_ALL=C ${launcher})
	file(MAKE_DIRECTORY ${notices})
	# A Debian package names the libraries that the program loads by the packages it depends
	# on; any other release by what the program asks of the system that runs it.
	if(arg_DEBIAN)
		set(system debian)
	else()
		set(system other)
	endif()
	# The facts' command, but for the map, program and output, is the target's property
	# GLYPHROTATOR_FACTS too: the test notices_locale finds those of a link of its own with it.
	# The program's own sources, as CMake knows them: those of its target and of each library
	# of the project that it links, and that the libraries link.
	set(sources "")
	set(linking ${target})
	while(linking)
		list(POP_FRONT linking linked)
		list(APPEND sources $<TARGET_PROPERTY:${linked},SOURCES>)
		get_target_property(libraries ${linked} LINK_LIBRARIES)
		foreach(library IN LISTS libraries)
			if(TARGET ${library})
				list(APPEND linking ${library})
			endif()
		endforeach()
	endwhile()
	set(find_facts ${Python3_EXECUTABLE} ${script} facts --readelf ${readelf}
		--sources ${PROJECT_SOURCE_DIR} --build ${PROJECT_BINARY_DIR} --system ${system}
		--compiled ${sources})
	set_property(TARGET ${target} PROPERTY GLYPHROTATOR_FACTS ${find_facts})
	add_custom_command(OUTPUT ${facts}
		COMMAND ${find_facts} --map ${notices}/${target}.map --program $<TARGET_FILE:${target}>
			--output ${facts}
		DEPENDS ${target} ${script}
		COMMENT "Finding what ${target} holds of others, in its linker map" VERBATIM)
	set(outputs ${facts})

	if(arg_TEXT)
		set(folder ${notices}/ship)
		set(crlf)
		if(arg_CRLF)
			set(crlf --crlf)
		endif()
		add_custom_command(OUTPUT ${notices}/ship.stamp
			COMMAND ${CMAKE_COMMAND} -E rm -rf ${folder}
			COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
			COMMAND ${Python3_EXECUTABLE} ${script} text --facts ${facts}
				--title ${arg_TITLE} --folder ${folder} ${crlf} --suffix=${arg_SUFFIX}
			COMMAND ${CMAKE_COMMAND} -E touch ${notices}/ship.stamp
			DEPENDS ${facts} ${script} VERBATIM)
		list(APPEND outputs ${notices}/ship.stamp)
		install(DIRECTORY ${folder}/ DESTINATION ${arg_TEXT})
	endif()
	if(arg_DEBIAN)
		set(template ${PROJECT_SOURCE_DIR}/packaging/debian/copyright.in)
		# Ninja makes the folder of a rule's output, and Make does not: the rule makes it.
		cmake_path(ABSOLUTE_PATH arg_DEBIAN BASE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
		cmake_path(GET arg_DEBIAN PARENT_PATH into)
		add_custom_command(OUTPUT ${arg_DEBIAN}
			COMMAND ${CMAKE_COMMAND} -E make_directory ${into}
			COMMAND ${Python3_EXECUTABLE} ${script} debian --facts ${facts}
				--template ${template} --licence ${PROJECT_SOURCE_DIR}/LICENSE
				--program usr/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>
				--output ${arg_DEBIAN}
			DEPENDS ${facts} ${script} ${template} ${PROJECT_SOURCE_DIR}/LICENSE VERBATIM)
		list(APPEND outputs ${arg_DEBIAN})
	endif()
	add_custom_target(${target}_notices ALL DEPENDS ${outputs})
endfunction()

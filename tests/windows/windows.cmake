# The Windows tests run under Wine on the program as it ships: out of the ZIP, which the
# build packs. Wine runs in a prefix of the build's own, made once before the first test; a
# wineserver kept alive for the whole run spares each case Wine's start-up, and no installer
# dialog may block a machine without a display.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
get_filename_component(wine_dir ${WINE} DIRECTORY)
find_program(WINEBOOT wineboot HINTS ${wine_dir} REQUIRED)
find_program(WINESERVER wineserver HINTS ${wine_dir} REQUIRED)
# Wine hands the program its arguments from the locale's character set: UTF-8, in which the
# case table writes them.
set(wine_environment
	LC_ALL=C.UTF-8
	WINEPREFIX=${CMAKE_CURRENT_BINARY_DIR}/wineprefix
	WINEARCH=win32
	WINEDEBUG=-all
	WINEDLLOVERRIDES=mscoree,mshtml=)
add_test(NAME wine_start
	COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine_start.sh ${WINESERVER} ${WINEBOOT})
add_test(NAME wine_stop COMMAND ${WINESERVER} -k)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine)

set(unpacked ${CMAKE_CURRENT_BINARY_DIR}/unpacked/${GLYPHROTATOR_PACKAGE})
set(shipped ${unpacked}/glyphrotator.exe)
add_test(NAME unpack
	COMMAND ${CMAKE_COMMAND} -D ARCHIVE=${PROJECT_BINARY_DIR}/${GLYPHROTATOR_PACKAGE}.zip
		-D INTO=${CMAKE_CURRENT_BINARY_DIR}/unpacked -P ${CMAKE_CURRENT_SOURCE_DIR}/release/unpack.cmake)
set_tests_properties(unpack PROPERTIES FIXTURES_SETUP shipped)

add_dialogue_cases(${shipped} --emulator=${WINE} --line-end=${line_end}
	--system=${CMAKE_SYSTEM_NAME})
# Wine gives the program a console of its own on a terminal: windows/console.py tests it.
add_checks(sessions ${CMAKE_CURRENT_SOURCE_DIR}/input/sessions.py NAMES sessions
	ARGS --emulator=${WINE} --line-end=${line_end} --pipes-only ${shipped})
add_test(NAME command_prompt
	COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/command_prompt.py ${WINE}
		${unpacked} ${PROJECT_VERSION})
# A person at the console: Wine gives the program a real console in a terminal of tmux's.
find_program(TMUX tmux)
if(TMUX)
	add_test(NAME console
		COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/console.py ${WINE}
			${TMUX} ${unpacked} ${PROJECT_VERSION})
	set_tests_properties(console PROPERTIES ENVIRONMENT "${wine_environment}"
		FIXTURES_REQUIRED "wine;shipped")
else()
	skip_test(console "tmux is not installed")
endif()
# The test of the ZIP's files reads the program with pefile, which Debian's package
# python3-pefile gives Debian's own Python: it runs with the build's Python where that has the
# module, else with Debian's.
foreach(python ${Python3_EXECUTABLE} /usr/bin/python3)
	execute_process(COMMAND ${python} -c "import pefile" RESULT_VARIABLE missing
		OUTPUT_QUIET ERROR_QUIET)
	if(NOT missing)
		set(pefile_python ${python})
		break()
	endif()
endforeach()
if(NOT pefile_python)
	message(FATAL_ERROR "The test of the ZIP's files reads the program with pefile: install "
		"the package python3-pefile, or configure with -DBUILD_TESTING=OFF")
endif()
add_test(NAME shipped_files
	COMMAND ${pefile_python} ${CMAKE_CURRENT_LIST_DIR}/shipped_files.py
		--version=${PROJECT_VERSION} --sources=${PROJECT_SOURCE_DIR} ${unpacked})

set_tests_properties(wine_start wine_stop cipher_test ${dialogue_cases} ${sessions}
	command_prompt PROPERTIES ENVIRONMENT "${wine_environment}")
set_tests_properties(cipher_test PROPERTIES FIXTURES_REQUIRED wine)
set_tests_properties(${dialogue_cases} ${sessions} command_prompt
	PROPERTIES FIXTURES_REQUIRED "wine;shipped")
# The notices in the ZIP name all that the linker put into the program of others, which the
# ZIP holds as it was linked.
add_test(NAME notices COMMAND ${notices_check} --notices ${unpacked}/THIRD-PARTY-NOTICES.txt)
set_tests_properties(shipped_files notices PROPERTIES FIXTURES_REQUIRED shipped)

# The installer, taken through an install over a lower version, the program run by its name
# from the PATH, and an uninstall, in a Wine prefix of the test's own, on a server of its own:
# the prefix must start as a new machine's, and the other tests must not find the program
# installed.
foreach(tool msiinfo msidump)
	string(TOUPPER ${tool} variable)
	find_program(${variable} ${tool})
	if(NOT ${variable})
		message(FATAL_ERROR "The installer's test reads it with ${tool}: install the package "
			"msitools, or configure with -DBUILD_TESTING=OFF")
	endif()
endforeach()
add_test(NAME installer
	COMMAND ${Python3_EXECUTABLE} ${CMAKE_CURRENT_LIST_DIR}/installer.py
		--wine ${WINE} --wineserver ${WINESERVER} --wineboot ${WINEBOOT}
		--msiinfo ${MSIINFO} --msidump ${MSIDUMP} --cmake ${CMAKE_COMMAND}
		--sources ${PROJECT_SOURCE_DIR} --git=${GIT_EXECUTABLE}
		--version ${PROJECT_VERSION} --publisher ${CPACK_PACKAGE_VENDOR}
		--prefix ${CMAKE_CURRENT_BINARY_DIR}/installer-prefix
		${PROJECT_BINARY_DIR}/${GLYPHROTATOR_PACKAGE}.msi ${unpacked}
		-- ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/installer.py
		${GLYPHROTATOR_INSTALLER_ARGUMENTS})
set_tests_properties(installer PROPERTIES FIXTURES_REQUIRED shipped)

# Packs FOLDER into OUTPUT at the time that source_date.cmake finds as it packs, so that a new
# commit needs no new configure: a .tar.gz with GNU tar and gzip, a .zip with archive.py, an
# .msi with installer.py, which takes the further ARGUMENTS.
# Usage: cmake -D PYTHON=... -D SOURCES=... -D GIT=... -D FOLDER=... -D OUTPUT=...
#        [-D "ARGUMENTS=..."] -P pack.cmake
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
glyphrotator_source_date(epoch ${SOURCES} "${GIT}")
if(OUTPUT MATCHES "\\.tar\\.gz$")
	# The folder and all in it, in the order of their names, every member at that time and
	# owned by root, with the mode 0755 if it is a folder or a program and 0644 if not; gzip
	# writes no name and no time of its own.
	cmake_path(GET FOLDER PARENT_PATH top)
	cmake_path(GET FOLDER FILENAME folder)
	execute_process(COMMAND tar --create --file=- --directory=${top} --sort=name
			--format=ustar --owner=root:0 --group=root:0 --mtime=@${epoch} --mode=u=rwX,go=rX
			${folder}
		COMMAND gzip -9 --no-name OUTPUT_FILE ${OUTPUT} COMMAND_ERROR_IS_FATAL ANY)
elseif(OUTPUT MATCHES "\\.msi$")
	execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/installer.py ${epoch} ${OUTPUT}
		${FOLDER} ${ARGUMENTS} COMMAND_ERROR_IS_FATAL ANY)
else()
	execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/archive.py ${epoch} ${OUTPUT}
		${FOLDER} COMMAND_ERROR_IS_FATAL ANY)
endif()

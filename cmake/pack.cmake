# Packs FOLDER into OUTPUT at the time that source_date.cmake finds as it packs, so that a new
# commit needs no new configure: a .zip or a .tar.gz with archive.py, an .msi with
# installer.py, which takes the further ARGUMENTS.
# Usage: cmake -D PYTHON=... -D SOURCES=... -D GIT=... -D FOLDER=... -D OUTPUT=...
#        [-D "ARGUMENTS=..."] -P pack.cmake
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
glyphrotator_source_date(epoch ${SOURCES} "${GIT}")
if(OUTPUT MATCHES "\\.msi$")
	set(packer installer.py)
else()
	set(packer archive.py)
endif()
execute_process(
	COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/${packer} ${epoch} ${OUTPUT} ${FOLDER} ${ARGUMENTS}
	COMMAND_ERROR_IS_FATAL ANY)

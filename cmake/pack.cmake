# Packs FOLDER into the archive OUTPUT (.zip or .tar.gz) with archive.py, at the time that
# source_date.cmake finds as it packs, so that a new commit needs no new configure.
# Usage: cmake -D PYTHON=... -D SOURCES=... -D GIT=... -D FOLDER=... -D OUTPUT=... -P pack.cmake
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
glyphrotator_source_date(epoch ${SOURCES} "${GIT}")
execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/archive.py ${epoch} ${OUTPUT} ${FOLDER}
	COMMAND_ERROR_IS_FATAL ANY)

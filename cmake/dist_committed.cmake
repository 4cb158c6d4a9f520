# Stops the dist workflow where the tracked files differ from the last commit: the packages
# are built from the files as they are, and the source tarball from the commit.
# Usage: cmake -D "GIT=git;-c;..." -D SOURCES=DIR -P dist_committed.cmake
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
execute_process(COMMAND ${GIT} status --porcelain --untracked-files=no
	WORKING_DIRECTORY ${SOURCES} OUTPUT_VARIABLE changes RESULT_VARIABLE failed)
if(failed OR changes)
	message(FATAL_ERROR "The source tarball is the last commit, so the packages must be "
		"built from it: commit or stash these changes first.\n${changes}")
endif()

# Takes a package apart into INTO, so that the tests run what ships. The build makes it.
# Usage: cmake -D ARCHIVE=... -D INTO=... -P unpack.cmake
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
if(NOT EXISTS "${ARCHIVE}")
	message(FATAL_ERROR "${ARCHIVE} is missing: building the project makes it")
endif()
file(REMOVE_RECURSE ${INTO})
file(ARCHIVE_EXTRACT INPUT ${ARCHIVE} DESTINATION ${INTO})

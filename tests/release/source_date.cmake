# Prints the time that the members of the packages take, as cmake/source_date.cmake finds it,
# for the tests that check the times in a package.
# Usage: cmake -D SOURCES=DIR -D GIT=PATH -P source_date.cmake
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/../../cmake/source_date.cmake)
glyphrotator_source_date(epoch ${SOURCES} "${GIT}")
message(${epoch})

# Read by cpack: the members of the archives it writes take the time of SOURCE_DATE_EPOCH,
# which is found as cmake/source_date.cmake says where it is not set.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
include(${CPACK_GLYPHROTATOR_SOURCE_DIR}/cmake/source_date.cmake)
glyphrotator_source_date(epoch ${CPACK_GLYPHROTATOR_SOURCE_DIR} "${CPACK_GLYPHROTATOR_GIT}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

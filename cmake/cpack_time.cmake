# Read by cpack as it packs: the members of the archives it writes take the time of
# SOURCE_DATE_EPOCH, which is found as cmake/source_date.cmake says where it is not set; and
# an RPM's licence is the one that the facts of the program's link give all that it holds,
# as its notices and its bill of materials say.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
include(${CPACK_GLYPHROTATOR_SOURCE_DIR}/cmake/source_date.cmake)
glyphrotator_source_date(epoch ${CPACK_GLYPHROTATOR_SOURCE_DIR} "${CPACK_GLYPHROTATOR_GIT}")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
if(CPACK_GLYPHROTATOR_FACTS)
	file(READ ${CPACK_GLYPHROTATOR_FACTS} facts)
	string(JSON CPACK_RPM_PACKAGE_LICENSE GET "${facts}" licence)
endif()

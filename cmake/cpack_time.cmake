# Read by cpack: the members of the archives it writes take the time of SOURCE_DATE_EPOCH,
# which the configure step found when it was not set.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_GLYPHROTATOR_SOURCE_DATE_EPOCH)
	set(ENV{SOURCE_DATE_EPOCH} ${CPACK_GLYPHROTATOR_SOURCE_DATE_EPOCH})
endif()

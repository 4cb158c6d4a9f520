# Read by cpack: the members of the archives it writes take the time of SOURCE_DATE_EPOCH,
# and of the last commit when that is not set.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND CPACK_GLYPHROTATOR_GIT)
	execute_process(COMMAND ${CPACK_GLYPHROTATOR_GIT} log -1 --format=%ct
		WORKING_DIRECTORY ${CPACK_GLYPHROTATOR_SOURCE_DIR}
		OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	if(epoch)
		set(ENV{SOURCE_DATE_EPOCH} ${epoch})
	endif()
endif()

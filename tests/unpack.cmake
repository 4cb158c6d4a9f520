# Takes the Windows ZIP apart into INTO, so that the tests run what ships. cpack makes the
# ZIP in BUILD first where it is missing or older than one of the CONTENTS.
# Usage: cmake -D CPACK=... -D BUILD=... -D ZIP=... -D CONTENTS=a;b -D INTO=... -P unpack.cmake
foreach(file IN LISTS CONTENTS)
	if("${file}" IS_NEWER_THAN "${ZIP}")
		execute_process(COMMAND ${CPACK} -G ZIP WORKING_DIRECTORY ${BUILD}
			COMMAND_ERROR_IS_FATAL ANY)
		break()
	endif()
endforeach()
file(REMOVE_RECURSE ${INTO})
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${INTO})

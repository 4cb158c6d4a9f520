# Copies the packages that match PACKAGES into ARTIFACTS, beside the source tarball SOURCE,
# gives each artifact its bill of materials, ARTIFACT.cdx.json, from the facts that its
# build folder found of its program (notices/facts.json), and has sha256sum write SHA256SUMS
# over all of them. Each pattern must match a package, so that none is left out unseen.
# Usage: cmake -D ARTIFACTS=DIR -D SOURCE=TARBALL -D PACKAGES=glob;glob -D PYTHON=...
#        -D VERSION=X.Y.Z -D SOURCES=DIR -D GIT=... -P dist_sums.cmake
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
include(${CMAKE_CURRENT_LIST_DIR}/source_date.cmake)
glyphrotator_source_date(epoch ${SOURCES} "${GIT}")
set(packages "")
foreach(pattern IN LISTS PACKAGES)
	file(GLOB found ${pattern})
	if(NOT found)
		message(FATAL_ERROR "No package matches ${pattern}: its workflow has not built it")
	endif()
	list(APPEND packages ${found})
endforeach()
file(COPY ${packages} DESTINATION ${ARTIFACTS})
set(boms ${SOURCE} none)
foreach(package IN LISTS packages)
	get_filename_component(folder ${package} DIRECTORY)
	if(NOT EXISTS ${folder}/notices/facts.json)
		message(FATAL_ERROR "${package} has no facts of its program in ${folder}/notices")
	endif()
	get_filename_component(name ${package} NAME)
	list(APPEND boms ${ARTIFACTS}/${name} ${folder}/notices/facts.json)
endforeach()
while(boms)
	list(POP_FRONT boms artifact facts)
	execute_process(COMMAND ${PYTHON} ${CMAKE_CURRENT_LIST_DIR}/notices.py bom
		--facts ${facts} --artifact ${artifact} --version ${VERSION}
		--sources-tarball ${SOURCE} --epoch ${epoch} --output ${artifact}.cdx.json
		COMMAND_ERROR_IS_FATAL ANY)
endwhile()
file(GLOB artifacts RELATIVE ${ARTIFACTS} ${ARTIFACTS}/*)
list(REMOVE_ITEM artifacts SHA256SUMS)
list(SORT artifacts)
execute_process(COMMAND sha256sum ${artifacts} WORKING_DIRECTORY ${ARTIFACTS}
	OUTPUT_VARIABLE sums COMMAND_ERROR_IS_FATAL ANY)
file(WRITE ${ARTIFACTS}/SHA256SUMS "${sums}")
message(STATUS "The artifacts, their bills of materials and their SHA-256 sums are in "
	"${ARTIFACTS}:\n${sums}")

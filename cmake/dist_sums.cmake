# Copies the packages that match PACKAGES into ARTIFACTS, beside what is there already, and
# writes SHA256SUMS over all of them, in the form that sha256sum -c reads. Each pattern must
# match a package, so that none is left out unseen.
# Usage: cmake -D ARTIFACTS=DIR -D PACKAGES=glob;glob -P dist_sums.cmake
set(packages "")
foreach(pattern IN LISTS PACKAGES)
	file(GLOB found ${pattern})
	if(NOT found)
		message(FATAL_ERROR "No package matches ${pattern}: its workflow has not built it")
	endif()
	list(APPEND packages ${found})
endforeach()
file(COPY ${packages} DESTINATION ${ARTIFACTS})
file(GLOB artifacts RELATIVE ${ARTIFACTS} ${ARTIFACTS}/*)
list(REMOVE_ITEM artifacts SHA256SUMS)
list(SORT artifacts)
set(sums "")
foreach(name IN LISTS artifacts)
	file(SHA256 ${ARTIFACTS}/${name} sum)
	string(APPEND sums "${sum}  ${name}\n")
endforeach()
file(WRITE ${ARTIFACTS}/SHA256SUMS "${sums}")
message(STATUS "The artifacts and their SHA-256 sums are in ${ARTIFACTS}:\n${sums}")

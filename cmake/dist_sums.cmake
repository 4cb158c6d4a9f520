# Copies the packages that match PACKAGES into ARTIFACTS, beside what is there already, and
# writes SHA256SUMS over all of them, in the form that sha256sum -c reads.
# Usage: cmake -D ARTIFACTS=DIR -D PACKAGES=glob;glob -P dist_sums.cmake
file(GLOB packages ${PACKAGES})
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

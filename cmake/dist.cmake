# cmake --workflow --preset dist: builds every release as its own workflow (the Debian
# package, and the Windows ZIP after its tests under Wine), packs the tracked files of the
# last commit into a source tarball, and leaves all three with their SHA-256 sums in one
# folder, build/dist/artifacts.
find_package(Git REQUIRED)
set(artifacts ${PROJECT_BINARY_DIR}/artifacts)
set(source_tarball ${artifacts}/${PROJECT_NAME}-${PROJECT_VERSION}.tar.gz)
add_custom_target(dist ALL
	COMMAND ${CMAKE_COMMAND} --workflow --preset deb --fresh
	COMMAND ${CMAKE_COMMAND} --workflow --preset windows --fresh
	COMMAND ${CMAKE_COMMAND} -E rm -rf ${artifacts}
	COMMAND ${CMAKE_COMMAND} -E make_directory ${artifacts}
	COMMAND ${GIT_EXECUTABLE} archive --format=tar.gz
		--prefix=${PROJECT_NAME}-${PROJECT_VERSION}/ --output=${source_tarball} HEAD
	COMMAND ${CMAKE_COMMAND} -D ARTIFACTS=${artifacts}
		-D "PACKAGES=${PROJECT_SOURCE_DIR}/build/release/*.deb;${PROJECT_SOURCE_DIR}/build/windows/*.zip"
		-P ${CMAKE_CURRENT_LIST_DIR}/dist_sums.cmake
	WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
	USES_TERMINAL VERBATIM)

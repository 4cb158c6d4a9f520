# Cross-compiles for 64-bit ARM Linux with Debian's tool chain; the tests, where they are
# built, run under QEMU's user-mode emulator (tests/CMakeLists.txt).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

# GoogleTest, built here for the tests, needs the C compiler too.
find_program(GLYPHROTATOR_AARCH64_CXX aarch64-linux-gnu-g++)
find_program(GLYPHROTATOR_AARCH64_CC aarch64-linux-gnu-gcc)
if(NOT GLYPHROTATOR_AARCH64_CXX OR NOT GLYPHROTATOR_AARCH64_CC)
	message(FATAL_ERROR "The 64-bit ARM build needs a cross compiler: install the package "
		"g++-aarch64-linux-gnu")
endif()
set(CMAKE_CXX_COMPILER ${GLYPHROTATOR_AARCH64_CXX})
set(CMAKE_C_COMPILER ${GLYPHROTATOR_AARCH64_CC})

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross-compiles for 64-bit ARM Linux with Debian's tool chain (cmake/debian-cross.cmake).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(GLYPHROTATOR_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

# Cross-compiles for 32-bit ARM Linux with hardware floating point (Debian's armhf: ARMv7 and
# later) with Debian's tool chain (cmake/debian-cross.cmake). The processor is named as
# Debian's own builds name it, arm, as QEMU's emulator qemu-arm-static is named too.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set(CMAKE_SYSTEM_PROCESSOR arm)
set(GLYPHROTATOR_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)

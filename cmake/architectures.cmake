# The names that a processor which glyphrotator is released for goes by: Debian's name of
# the architecture, RPM's, the one that ends the name of the Linux tarball; the oldest Linux
# that the tarball's program is said to run on there, that which Debian 12's own programs
# run on, as the note of its GNU C library in each says (on 64-bit ARM 3.7, the first Linux
# for it), for musl and the program's own calls need no later one (pipe2 came with 2.6.27),
# though none older is tried; the processor that QEMU emulates for the tests, that of the
# oldest Raspberry Pi that Debian's programs for the architecture run on (the Pi 2 for 32-bit
# ARM, the Pi 3 for 64-bit); and the loader of the C library that a program linked with it
# names.
# glyphrotator_architecture() sets GLYPHROTATOR_DEBIAN_ARCHITECTURE,
# GLYPHROTATOR_RPM_ARCHITECTURE, GLYPHROTATOR_TARBALL_ARCHITECTURE,
# GLYPHROTATOR_OLDEST_KERNEL, GLYPHROTATOR_QEMU_CPU and GLYPHROTATOR_INTERPRETER for
# CMAKE_SYSTEM_PROCESSOR, each empty ('-' in the table) where the processor has none.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
set(GLYPHROTATOR_ARCHITECTURES
	# processor Debian  RPM      tarball  oldest Linux  QEMU's processor  loader
	"x86_64     amd64   x86_64   x86_64   3.2.0         -           /lib64/ld-linux-x86-64.so.2"
	"aarch64    arm64   aarch64  aarch64  3.7.0         cortex-a53  /lib/ld-linux-aarch64.so.1"
	"arm        armhf   -        armhf    3.2.0         cortex-a7   /lib/ld-linux-armhf.so.3")

function(glyphrotator_architecture)
	set(names DEBIAN_ARCHITECTURE RPM_ARCHITECTURE TARBALL_ARCHITECTURE OLDEST_KERNEL
		QEMU_CPU INTERPRETER)
	foreach(row IN LISTS GLYPHROTATOR_ARCHITECTURES)
		separate_arguments(row UNIX_COMMAND "${row}")
		list(POP_FRONT row processor)
		if(NOT processor STREQUAL CMAKE_SYSTEM_PROCESSOR)
			continue()
		endif()
		foreach(name value IN ZIP_LISTS names row)
			if(value STREQUAL "-")
				set(value "")
			endif()
			set(GLYPHROTATOR_${name} "${value}" PARENT_SCOPE)
		endforeach()
		return()
	endforeach()
	foreach(name IN LISTS names)
		set(GLYPHROTATOR_${name} "" PARENT_SCOPE)
	endforeach()
endfunction()

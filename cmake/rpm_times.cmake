# Run by cpack before it builds an RPM (CPACK_PRE_BUILD_SCRIPTS): gives every file and folder
# that it has installed for the package the time of SOURCE_DATE_EPOCH, which
# cmake/cpack_time.cmake has set. rpm itself only clamps later times to it, and a file that
# the build copies, the licence, keeps the time of its checkout, which may come before that of
# the commit.
#
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
file(GLOB_RECURSE paths LIST_DIRECTORIES true ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
execute_process(COMMAND touch -h -d @$ENV{SOURCE_DATE_EPOCH} ${paths} COMMAND_ERROR_IS_FATAL ANY)

// Writing to the standard streams, apart from what the dialogue says.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_OUTPUT_H
#define GLYPHROTATOR_OUTPUT_H

#include <cstddef>

// Writes at most size bytes of data to fd, as write(2) does: returns how many were written,
// or -1 with errno set. On Windows each LF goes out as CR LF, the line end of its text.
long write_some(int fd, const char *data, std::size_t size);

// The most that the program writes at once: the line that refuses an argument, which names it
// whole. Linux passes an argument of at most 131,072 bytes, and Windows a command line of at
// most 32,767 characters; quoted, a byte takes at most four bytes, and a character of UTF-16
// at most six.
constexpr std::size_t longest_write = 4 * 131072 + 128;

#endif

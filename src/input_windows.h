// What the reader of standard input on Windows keeps of it, and the calls with which the
// shared part tells a file and seeks it.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_INPUT_WINDOWS_H
#define GLYPHROTATOR_INPUT_WINDOWS_H

#include <io.h>
#include <sys/stat.h>

struct reader_state {
	// The console, or another character device such as NUL, hands over at most a line per
	// read; anything else that is no file, a pipe above all, is read a byte at a time.
	bool lines = false;
	// The last read of a console ended inside a line, the rest of which waits there.
	bool in_line = false;
	// The input is a console, which is read with the console's own call.
	bool console = false;
};

// fstat's size is 32 bits wide, and would cut that of a file past 2 GiB: the status and the
// seek are taken with 64 bits.
using file_status = struct _stat64;

inline int status_of(int fd, file_status *status)
{
	return _fstat64(fd, status);
}

inline long long seek_input(int fd, long long offset, int whence)
{
	return _lseeki64(fd, offset, whence);
}

#endif

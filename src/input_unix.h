// What the reader of standard input on Linux and on any other POSIX system keeps of it, and
// the calls with which the shared part tells a file and seeks it.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_INPUT_UNIX_H
#define GLYPHROTATOR_INPUT_UNIX_H

#include <cstddef>

#include <sys/stat.h>
#include <unistd.h>

// What standard input is decides how it is read and settled.
enum class source {
	// A file, or a terminal in canonical mode, which hands over a line per read: read a block
	// at a time. The shared part sets a file's offset back; a terminal's line is the
	// program's once it has been read.
	blocks,
	// Anything else that is no pipe or socket: read a byte at a time, so that the program
	// takes no byte that it does not use but the one that ends an answer.
	bytes,
	// A pipe and a stream socket, looked into without taking from them, and settled by taking
	// the bytes used.
	pipe,
	socket,
	// A socket of messages, read a whole message at a time, since a read takes the rest of
	// a message with it.
	messages,
};

struct reader_state {
	source from = source::bytes;
	// Of a pipe or a socket, the bytes of the block before block[taken] are taken from it,
	// and the rest are still there.
	std::size_t taken = 0;
	// Bytes have been taken from the pipe since the program looked into it: the system lets
	// it do both, and a refusal from then on is a failure.
	bool looks = false;
};

using file_status = struct stat;

inline int status_of(int fd, file_status *status)
{
	return fstat(fd, status);
}

// The offset is 64 bits wide on every system (the build asks for _FILE_OFFSET_BITS=64).
inline long long seek_input(int fd, long long offset, int whence)
{
	return lseek(fd, static_cast<off_t>(offset), whence);
}

#endif

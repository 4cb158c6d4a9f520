// The calls of the reader of standard input in which Linux offers more than POSIX: a look into
// a pipe without taking from it, takes and looks that never wait, whole messages, and the
// peek offset of a socket. unix_calls_linux.cpp makes them with Linux's own calls, and
// unix_calls_posix.cpp with POSIX's alone, for every other system.
//
// Each returns as a system call does: what it did, or -1 with errno set. Only the reader
// records a failure, in the input.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_UNIX_CALLS_H
#define GLYPHROTATOR_UNIX_CALLS_H

#include <cerrno>
#include <cstddef>

#include "input.h"

namespace calls {

// Makes a call again for as long as a signal interrupts it.
template <typename call>
long uninterrupted(call make)
{
	long n;
	do
		n = make();
	while (n < 0 && errno == EINTR);
	return n;
}

// Makes ready to look into the pipe in.fd without taking from it: 1 where the system can,
// 0 where it cannot and the pipe is read a byte at a time, or -1.
int open_pipe(input &in);

// Lets go of what open_pipe took.
void close_pipe(input &in);

// Copies up to size bytes from the front of the pipe or the stream socket in.fd into to,
// without taking them. It waits for them, unless told not to: then it fails with EAGAIN
// where none are there.
long look(input &in, unsigned char *to, std::size_t size, bool wait);

// Takes up to size bytes from the front of the pipe or the stream socket in.fd into to. They
// have been seen there, so it fails with EAGAIN, or hands over nothing, where they are gone,
// as far as the system can tell without waiting.
long take(input &in, unsigned char *to, std::size_t size);

// Reads the next message of the socket fd whole into to; one longer than size fails with
// EMSGSIZE, since a read takes the rest of a message with it.
long read_message(int fd, unsigned char *to, std::size_t size);

// The socket's type, SOCK_STREAM or another.
int socket_type(int fd, int *type);

// The socket's peek offset, where a peek starts; -1 where it has none, as where the system
// or the kind of socket knows no such thing.
int peek_offset(int fd, int *offset);

} // namespace calls

#endif

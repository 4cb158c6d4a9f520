// The calls of the reader in which Linux offers more than POSIX: a look into a pipe that
// leaves its bytes there, which POSIX has not, and a read of a message that says how long it
// was. unix_calls_linux.cpp makes them with Linux's own calls, and unix_calls_posix.cpp with
// POSIX's alone, for every other system.
//
// Those that return a number return as a system call does: what it did, or -1 with errno
// set. Only the reader records a failure, in the input.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_UNIX_CALLS_H
#define GLYPHROTATOR_UNIX_CALLS_H

#include <cerrno>
#include <cstddef>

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

// Makes ready to look into pipes.
int open_pipe_look();

// Copies up to size bytes from the front of the pipe fd into to, without taking them where the
// system can, and waits for them: 0 where the pipe has ended.
long look_into_pipe(int fd, unsigned char *to, std::size_t size);

// Takes up to size bytes, which the program has seen there, from the front of the pipe fd,
// and puts them in to.
long take_from_pipe(int fd, unsigned char *to, std::size_t size);

// Reads the next message of the socket fd whole into to; one longer than size fails with
// EMSGSIZE, since a read takes the rest of a message with it.
long read_message(int fd, unsigned char *to, std::size_t size);

#endif

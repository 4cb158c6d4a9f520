// The calls of the reader of standard input in which Linux offers more than POSIX: a look into
// a pipe without taking from it, takes and looks that never wait, whole messages, the peek
// offset of a socket, and a pseudo-terminal's master side told by its device.
// unix_calls_linux.cpp makes them with Linux's own calls, and unix_calls_posix.cpp with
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

// Whether the system can look into a pipe without taking from it. Where it cannot, a pipe is
// read a byte at a time.
bool can_look_into_pipes();

// Makes ready to look into the pipe fd without taking from it.
int open_pipe(int fd);

// Lets go of what open_pipe took.
void close_pipe();

// Holds the front of the pipe in.fd apart from other runs of the program that read the same
// pipe, from the first take until close_pipe, and waits for one that holds it. Where the
// system cannot hold it, it does nothing.
int hold_front(const input &in);

// Copies up to size bytes from the front of the pipe or the stream socket in.fd into to,
// without taking them. It waits for them, unless told not to: then it fails with EAGAIN
// where none are there.
long look(const input &in, unsigned char *to, std::size_t size, bool wait);

// The same look, made just before a take to see that the front still shows what the program
// saw there. It does not wait.
long look_before_take(const input &in, unsigned char *to, std::size_t size);

// Takes up to size bytes from the front of the pipe or the stream socket in.fd into to. They
// have been seen there, so it fails with EAGAIN, or hands over nothing, where they are gone,
// as far as the system can tell without waiting.
long take(const input &in, unsigned char *to, std::size_t size);

// Reads one byte of the pipe fd, which cannot be looked into, into to. Where the system has
// pipes of packets, a read of a byte takes the whole packet that holds it and drops the
// rest: a read that took more than its byte fails with EINVAL.
long read_pipe_byte(int fd, unsigned char *to);

// Reads the next message of the socket fd whole into to; one longer than size fails with
// EMSGSIZE, since a read takes the rest of a message with it.
long read_message(int fd, unsigned char *to, std::size_t size);

// The socket's type, SOCK_STREAM or another.
int socket_type(int fd, int *type);

// The socket's peek offset, where a peek starts; -1 where it has none, as where the system
// or the kind of socket knows no such thing.
int peek_offset(int fd, int *offset);

// Whether the terminal fd, of the given status, is the master side of a pseudo-terminal,
// through which a program drives the terminal.
bool is_terminal_master(int fd, const file_status &status);

} // namespace calls

#endif

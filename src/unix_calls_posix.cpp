// The reader's calls on any POSIX system but Linux, with POSIX's calls alone.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include "unix_calls.h"

// POSIX has no look into a pipe that leaves its bytes there: a look takes the one byte that it
// shows, so that a pipe is read a byte at a time, and finds it taken already.
int open_pipe_look()
{
	return 0;
}

long look_into_pipe(int fd, unsigned char *to, std::size_t)
{
	return uninterrupted([&] { return read(fd, to, 1); });
}

long take_from_pipe(int, unsigned char *, std::size_t size)
{
	return static_cast<long>(size);
}

// A message longer than the buffer is cut, and the read says so in its flags.
long read_message(int fd, unsigned char *to, std::size_t size)
{
	iovec part{to, size};
	msghdr message{};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	const long got = uninterrupted([&] { return recvmsg(fd, &message, 0); });
	if (got >= 0 && (message.msg_flags & MSG_TRUNC) != 0) {
		errno = EMSGSIZE;
		return -1;
	}
	return got;
}

// The reader's calls on any POSIX system, with POSIX's calls alone: a pipe cannot be looked
// into without taking from it, so it is read a byte at a time, and only a stream socket is
// looked into, with a peek.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include "unix_calls.h"

namespace {

// Whether the socket has something to hand over now, or has ended: a call that would wait
// fails with EAGAIN instead. Another reader may still take all in between, and the call
// that follows then waits for more, as POSIX offers no call that would not.
bool ready(int fd)
{
	pollfd ask{fd, POLLIN, 0};
	const long found = calls::uninterrupted([&] { return poll(&ask, 1, 0); });
	if (found == 0)
		errno = EAGAIN;
	return found > 0;
}

} // namespace

namespace calls {

int open_pipe(input &)
{
	return 0;
}

void close_pipe(input &)
{
}

long look(input &in, unsigned char *to, std::size_t size, bool wait)
{
	if (!wait && !ready(in.fd))
		return -1;
	return uninterrupted([&] { return recv(in.fd, to, size, MSG_PEEK); });
}

long take(input &in, unsigned char *to, std::size_t size)
{
	if (!ready(in.fd))
		return -1;
	return uninterrupted([&] { return recv(in.fd, to, size, 0); });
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

int socket_type(int fd, int *type)
{
	socklen_t size = sizeof *type;
	return getsockopt(fd, SOL_SOCKET, SO_TYPE, type, &size);
}

// POSIX knows no peek offset: a peek starts at the front.
int peek_offset(int, int *offset)
{
	*offset = -1;
	return 0;
}

} // namespace calls

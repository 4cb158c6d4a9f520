// The reader's calls on any POSIX system, with POSIX's calls alone: a pipe cannot be looked
// into without taking from it, so it is read a byte at a time, and only a stream socket is
// looked into, with a peek. Built on Linux, to be tested there, it meets what Linux adds to a
// pipe and a socket, and reads them as Linux's reader does, or refuses them.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT

// ptsname, which tells a pseudo-terminal's master side, is one of POSIX's X/Open System
// Interfaces, which every system that has pseudo-terminals offers.
#define _XOPEN_SOURCE 700

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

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

#ifdef __linux__
// Linux's SO_PEEK_OFF, which headers of POSIX alone do not name: the same on every Linux but
// those whose socket options are numbered apart.
#if defined(__hppa__)
constexpr int peek_offset_option = 0x4025;
#elif defined(__sparc__)
constexpr int peek_offset_option = 0x0026;
#else
constexpr int peek_offset_option = 42;
#endif

// The bytes that wait in the pipe fd, or -1.
long waiting(int fd)
{
	int count = 0;
	const long asked = calls::uninterrupted([&] { return ioctl(fd, FIONREAD, &count); });
	return asked < 0 ? -1 : count;
}
#endif

} // namespace

namespace calls {

bool can_look_into_pipes()
{
	return false;
}

int open_pipe(int)
{
	return 0;
}

void close_pipe()
{
}

// POSIX's locks of a file hold no pipe that is open only for reading.
int hold_front(const input &)
{
	return 0;
}

long look(const input &in, unsigned char *to, std::size_t size, bool wait)
{
	if (!wait && !ready(in.fd))
		return -1;
	return uninterrupted([&] { return recv(in.fd, to, size, MSG_PEEK); });
}

long look_before_take(const input &in, unsigned char *to, std::size_t size)
{
	if (!ready(in.fd))
		return -1;
	iovec part{to, size};
	msghdr message{};
	message.msg_iov = &part;
	message.msg_iovlen = 1;
	return uninterrupted([&] { return recvmsg(in.fd, &message, MSG_PEEK); });
}

long take(const input &in, unsigned char *to, std::size_t size)
{
	if (!ready(in.fd))
		return -1;
	return uninterrupted([&] { return recv(in.fd, to, size, 0); });
}

#ifdef __linux__
// Linux's pipe of packets, which its writer makes with O_DIRECT, hands a whole packet to a
// read. Nothing shows a packet before it is read, but the count of the bytes that wait in the
// pipe, taken before the read and after it, shows what the read took. The count before is
// taken once something waits, so that the read finds it there and does not wait; a pipe that
// does not wait is read at once, and fails where it is empty.
long read_pipe_byte(int fd, unsigned char *to)
{
	long before = waiting(fd);
	if (before == 0) {
		const int flags = fcntl(fd, F_GETFL);
		if (flags < 0)
			return -1;
		while (before == 0 && (flags & O_NONBLOCK) == 0) {
			pollfd ask{fd, POLLIN, 0};
			if (uninterrupted([&] { return poll(&ask, 1, -1); }) < 0)
				return -1;
			// A pipe whose writers have gone and that holds nothing has ended.
			if ((ask.revents & POLLIN) == 0)
				break;
			before = waiting(fd);
		}
	}
	if (before < 0)
		return -1;
	const long got = uninterrupted([&] { return read(fd, to, 1); });
	if (got <= 0 || before == 0)
		return got;
	const long after = waiting(fd);
	if (after < 0)
		return -1;
	if (before - after > got) {
		errno = EINVAL;
		return -1;
	}
	return got;
}
#else
long read_pipe_byte(int fd, unsigned char *to)
{
	return uninterrupted([&] { return read(fd, to, 1); });
}
#endif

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

#ifdef __linux__
// As on Linux's reader: a kind of socket that knows no peek offset refuses the option.
int peek_offset(int fd, int *offset)
{
	*offset = -1;
	socklen_t size = sizeof *offset;
	if (getsockopt(fd, SOL_SOCKET, peek_offset_option, offset, &size) == 0 ||
	    errno == ENOPROTOOPT || errno == EOPNOTSUPP)
		return 0;
	return -1;
}
#else
// POSIX knows no peek offset: a peek starts at the front.
int peek_offset(int, int *offset)
{
	*offset = -1;
	return 0;
}
#endif

// Only a master side has a name for its terminal.
bool is_terminal_master(int fd, const file_status &)
{
	return ptsname(fd) != nullptr;
}

} // namespace calls

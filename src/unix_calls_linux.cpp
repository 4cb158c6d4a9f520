// The reader's calls on Linux: a pipe is looked into through a copy that tee makes in the
// program's own pipe, and takes and looks need not wait.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "unix_calls.h"

namespace {

// The calls that only a pipe or a socket needs go to the kernel through syscall(2), not
// through functions of their own in the C library. With immediate binding, as the program
// is hardened, the loader binds every function that the program names before main runs, at
// a cost of some 600 instructions each, and one by one these would cost a run more than all
// the rest of its work.
namespace kernel {

long tee(int from, int to, std::size_t size, unsigned flags)
{
	return syscall(SYS_tee, from, to, size, flags);
}

long splice(int from, int to, std::size_t size, unsigned flags)
{
	return syscall(SYS_splice, from, nullptr, to, nullptr, size, flags);
}

long recv(int fd, void *to, std::size_t size, int flags)
{
	return syscall(SYS_recvfrom, fd, to, size, flags, nullptr, nullptr);
}

long socket_option(int fd, int name, int *value)
{
	socklen_t size = sizeof *value;
	return syscall(SYS_getsockopt, fd, SOL_SOCKET, name, value, &size);
}

long pipe(int (&ends)[2])
{
	return syscall(SYS_pipe2, ends, 0);
}

long set_flags(int fd, int flags)
{
	return syscall(SYS_fcntl, fd, F_SETFL, flags);
}

long close(int fd)
{
	return syscall(SYS_close, fd);
}

} // namespace kernel

// Reads exactly size bytes from the program's own pipe, which holds at least as many, and
// returns size. A pipe of packets hands over a packet at most per read, and its copy does
// the same.
long read_copy(const input &in, unsigned char *to, std::size_t size)
{
	for (std::size_t got = 0; got < size;) {
		const long n = calls::uninterrupted(
			[&] { return read(in.copy_pipe[0], to + got, size - got); });
		// The program holds the other end, so its pipe never ends: a read that says so
		// has failed.
		if (n == 0)
			errno = EIO;
		if (n <= 0)
			return -1;
		got += static_cast<std::size_t>(n);
	}
	return static_cast<long>(size);
}

} // namespace

namespace calls {

// The program's own pipe never makes it wait for what it reads there: a read that would
// wait finds the copy short of what the kernel said it holds, and fails. Its other end waits
// as the input does, since tee and splice would not wait for input into a pipe that does not
// wait.
int open_pipe(input &in)
{
	if (kernel::pipe(in.copy_pipe) != 0 || kernel::set_flags(in.copy_pipe[0], O_NONBLOCK) != 0)
		return -1;
	return 1;
}

void close_pipe(input &in)
{
	// Nothing of the input depends on how the program's own pipe closes.
	for (int &end : in.copy_pipe) {
		if (end >= 0)
			kernel::close(end);
		end = -1;
	}
}

long look(input &in, unsigned char *to, std::size_t size, bool wait)
{
	if (in.from == source::socket)
		return uninterrupted([&] {
			return kernel::recv(in.fd, to, size, MSG_PEEK | (wait ? 0 : MSG_DONTWAIT));
		});
	const long got = uninterrupted([&] {
		return kernel::tee(in.fd, in.copy_pipe[1], size, wait ? 0 : SPLICE_F_NONBLOCK);
	});
	return got > 0 ? read_copy(in, to, static_cast<std::size_t>(got)) : got;
}

// splice moves exactly so many bytes from a pipe into the program's own, even from a pipe of
// packets, of which a read would take whole packets and drop what it has no room for.
long take(input &in, unsigned char *to, std::size_t size)
{
	if (in.from == source::socket)
		return uninterrupted([&] { return kernel::recv(in.fd, to, size, MSG_DONTWAIT); });
	const long got = uninterrupted(
		[&] { return kernel::splice(in.fd, in.copy_pipe[1], size, SPLICE_F_NONBLOCK); });
	return got > 0 ? read_copy(in, to, static_cast<std::size_t>(got)) : got;
}

// With MSG_TRUNC, the read says how long the message was.
long read_message(int fd, unsigned char *to, std::size_t size)
{
	const long got = uninterrupted([&] { return kernel::recv(fd, to, size, MSG_TRUNC); });
	if (got > static_cast<long>(size)) {
		errno = EMSGSIZE;
		return -1;
	}
	return got;
}

int socket_type(int fd, int *type)
{
	return static_cast<int>(kernel::socket_option(fd, SO_TYPE, type));
}

// A kernel older than 3.4, or a kind of socket that knows no peek offset, refuses the option.
int peek_offset(int fd, int *offset)
{
	*offset = -1;
	if (kernel::socket_option(fd, SO_PEEK_OFF, offset) == 0 || errno == ENOPROTOOPT ||
	    errno == EOPNOTSUPP)
		return 0;
	return -1;
}

} // namespace calls

// The reader's calls on Linux: a pipe is looked into through a copy that tee makes in the
// program's own pipe, and takes and looks need not wait.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/uio.h>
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

long recvmsg(int fd, msghdr *message, int flags)
{
	return syscall(SYS_recvmsg, fd, message, flags);
}

long open(const char *path, int flags)
{
	return syscall(SYS_openat, AT_FDCWD, path, flags);
}

long lock(int fd, int how)
{
	return syscall(SYS_flock, fd, how);
}

long close(int fd)
{
	return syscall(SYS_close, fd);
}

} // namespace kernel

// The program's own pipe that holds the copy of what waits in a pipe: its ends for reading
// and writing. The program reads one standard input, and so has one such pipe.
int copy_pipe[2] = {-1, -1};

// The input pipe opened anew, through /proc, in a description of the program's own, which
// flock locks apart from every other description of the pipe: runs of the program that share
// the pipe share one description, on which a lock would not hold them apart. -1 where /proc
// cannot open the pipe.
int front_lock = -1;
bool holding = false;

// Writes the number fd in decimal after /proc/self/fd/ in path. Standard input is 0, and
// takes a digit alone.
void name_of(int fd, char (&path)[32])
{
	char *at = path + sizeof "/proc/self/fd/" - 1;
	if (fd < 10) {
		at[0] = static_cast<char>('0' + fd);
		at[1] = '\0';
		return;
	}
	char digits[12];
	std::size_t count = 0;
	auto left = static_cast<unsigned>(fd);
	do {
		digits[count++] = static_cast<char>('0' + left % 10);
		left /= 10;
	} while (left != 0);
	while (count > 0)
		*at++ = digits[--count];
	*at = '\0';
}

// Reads exactly size bytes from the program's own pipe, which holds at least as many, and
// returns size. A pipe of packets hands over a packet at most per read, and its copy does
// the same.
long read_copy(unsigned char *to, std::size_t size)
{
	for (std::size_t got = 0; got < size;) {
		const long n = calls::uninterrupted(
			[&] { return read(copy_pipe[0], to + got, size - got); });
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

bool can_look_into_pipes()
{
	return true;
}

// The program's own pipe never makes it wait for what it reads there: a read that would
// wait finds the copy short of what the kernel said it holds, and fails. Its other end waits
// as the input does, since tee and splice would not wait for input into a pipe that does not
// wait.
//
// The pipe is opened anew without waiting, as a FIFO would for a writer, and is never read
// through that description: where it cannot be opened, the program reads on, and only runs
// that share the pipe are not held apart.
int open_pipe(int fd)
{
	if (kernel::pipe(copy_pipe) != 0 || kernel::set_flags(copy_pipe[0], O_NONBLOCK) != 0)
		return -1;
	char path[32] = "/proc/self/fd/";
	name_of(fd, path);
	front_lock = static_cast<int>(kernel::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
	return 0;
}

// The hold on the front goes with its description. Nothing of the input depends on how the
// program's own descriptors close.
void close_pipe()
{
	kernel::close(copy_pipe[0]);
	kernel::close(copy_pipe[1]);
	if (front_lock >= 0)
		kernel::close(front_lock);
	copy_pipe[0] = copy_pipe[1] = front_lock = -1;
	holding = false;
}

// Another run that holds the front is waited for: it holds it from its first take until its
// input is closed, and so takes the bytes that it uses, and the word that it reads, whole.
int hold_front(const input &in)
{
	if (in.own.from != source::pipe || front_lock < 0 || holding)
		return 0;
	const long held = uninterrupted([&] { return kernel::lock(front_lock, LOCK_EX); });
	holding = held == 0;
	return static_cast<int>(held);
}

long look(const input &in, unsigned char *to, std::size_t size, bool wait)
{
	if (in.own.from == source::socket)
		return uninterrupted([&] {
			return kernel::recv(in.fd, to, size, MSG_PEEK | (wait ? 0 : MSG_DONTWAIT));
		});
	const long got = uninterrupted([&] {
		return kernel::tee(in.fd, copy_pipe[1], size, wait ? 0 : SPLICE_F_NONBLOCK);
	});
	return got > 0 ? read_copy(to, static_cast<std::size_t>(got)) : got;
}

// The look before a take is a call of its own in a socket, recvmsg where the look for a block
// is recvfrom, so that a fault can be made in either alone.
long look_before_take(const input &in, unsigned char *to, std::size_t size)
{
	if (in.own.from == source::socket) {
		iovec part{to, size};
		msghdr message{};
		message.msg_iov = &part;
		message.msg_iovlen = 1;
		return uninterrupted(
			[&] { return kernel::recvmsg(in.fd, &message, MSG_PEEK | MSG_DONTWAIT); });
	}
	const long got = uninterrupted(
		[&] { return kernel::tee(in.fd, copy_pipe[1], size, SPLICE_F_NONBLOCK); });
	return got > 0 ? read_copy(to, static_cast<std::size_t>(got)) : got;
}

// splice moves exactly so many bytes from a pipe into the program's own, even from a pipe of
// packets, of which a read would take whole packets and drop what it has no room for.
long take(const input &in, unsigned char *to, std::size_t size)
{
	if (in.own.from == source::socket)
		return uninterrupted([&] { return kernel::recv(in.fd, to, size, MSG_DONTWAIT); });
	const long got = uninterrupted(
		[&] { return kernel::splice(in.fd, copy_pipe[1], size, SPLICE_F_NONBLOCK); });
	return got > 0 ? read_copy(to, static_cast<std::size_t>(got)) : got;
}

// Linux reads every pipe through tee and splice.
long read_pipe_byte(int fd, unsigned char *to)
{
	return uninterrupted([&] { return read(fd, to, 1); });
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

// Linux gives the master side of every pseudo-terminal the device of /dev/ptmx, 5:2, which
// tells it without a call; the masters of the old BSD pseudo-terminals have the major number 2.
// Its numbers are taken from st_rdev as the C library encodes them, rather than with major()
// and minor(), which are functions of the C library where the compiler does not inline them.
bool is_terminal_master(int, const file_status &status)
{
	const auto device = static_cast<unsigned long long>(status.st_rdev);
	const unsigned long long major = ((device >> 8) & 0xfff) | ((device >> 32) & 0xfffff000);
	const unsigned long long minor = (device & 0xff) | ((device >> 12) & 0xffffff00);
	return (major == 5 && minor == 2) || major == 2;
}

} // namespace calls

// Reading standard input on Linux: a file is read in blocks and sought back, a pipe and a
// stream socket are looked into before their used bytes are taken, and what cannot be
// looked into is read a line, a message or a byte at a time.
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include "input.h"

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

long socket_type(int fd, int *type)
{
	socklen_t size = sizeof *type;
	return syscall(SYS_getsockopt, fd, SOL_SOCKET, SO_TYPE, type, &size);
}

long pipe(int (&ends)[2])
{
	return syscall(SYS_pipe2, ends, 0);
}

long set_flags(int fd, int flags)
{
	return syscall(SYS_fcntl, fd, F_SETFL, flags);
}

// A copy of fd with the lowest number from 3 on.
long duplicate_above_standard_streams(int fd)
{
	return syscall(SYS_fcntl, fd, F_DUPFD, 3);
}

long close(int fd)
{
	return syscall(SYS_close, fd);
}

} // namespace kernel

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

void close_copy_pipe(input &in)
{
	// Nothing of the input depends on how the program's own pipe closes.
	for (int &end : in.copy_pipe) {
		if (end >= 0)
			kernel::close(end);
		end = -1;
	}
}

// Its ends take no number of a standard stream that is closed, where the program would
// write into its own pipe. It never makes the program wait for what it reads there: a read
// that would wait finds the copy short of what the kernel said it holds, and fails.
bool open_copy_pipe(input &in)
{
	if (kernel::pipe(in.copy_pipe) != 0)
		return fail_input(in, errno);
	for (int &end : in.copy_pipe) {
		if (end > 2)
			continue;
		const long above = kernel::duplicate_above_standard_streams(end);
		if (above < 0)
			return fail_input(in, errno);
		kernel::close(end);
		end = static_cast<int>(above);
	}
	return kernel::set_flags(in.copy_pipe[0], O_NONBLOCK) == 0 || fail_input(in, errno);
}

// Reads exactly size bytes from the program's own pipe, which holds at least as many. A
// pipe of packets hands over a packet at most per read, and its copy does the same.
bool read_copy(input &in, unsigned char *to, std::size_t size)
{
	for (std::size_t got = 0; got < size;) {
		const long n =
			uninterrupted([&] { return read(in.copy_pipe[0], to + got, size - got); });
		// The program holds the other end, so its pipe never ends: a read that says
		// so has failed.
		if (n == 0)
			errno = EIO;
		if (n <= 0)
			return fail_input(in, errno);
		got += static_cast<std::size_t>(n);
	}
	return true;
}

// Copies what waits in the pipe into the block without taking it: tee copies it into the
// program's own pipe, from which it is read.
long peek_pipe(input &in)
{
	const long got = uninterrupted(
		[&] { return kernel::tee(in.fd, in.copy_pipe[1], sizeof in.block, 0); });
	if (got < 0 && errno == EINVAL) {
		// Not a pipe after all, nor a socket, a terminal or a file.
		close_copy_pipe(in);
		in.from = source::bytes;
		return read_block(in);
	}
	if (got <= 0)
		return got;
	return read_copy(in, in.block, static_cast<std::size_t>(got)) ? got : -1;
}

// A message too long for the block would lose its end to the read: it is refused.
long read_message(input &in)
{
	const long got = uninterrupted(
		[&] { return kernel::recv(in.fd, in.block, sizeof in.block, MSG_TRUNC); });
	if (got > static_cast<long>(sizeof in.block)) {
		errno = EMSGSIZE;
		return -1;
	}
	return got;
}

// A loop rather than memcmp, which would be one more function to bind. It looks at every
// byte, without stopping at the first that differs, so that the compiler can compare many
// at once.
bool same(const unsigned char *a, const unsigned char *b, std::size_t size)
{
	unsigned char differ = 0;
	for (std::size_t i = 0; i < size; i++)
		differ |= static_cast<unsigned char>(a[i] ^ b[i]);
	return differ == 0;
}

// Takes size bytes out of the pipe or the socket into taken, without waiting, since the
// program has seen them there. splice moves exactly so many from a pipe into the program's
// own, even from a pipe of packets, of which a read would take whole packets and drop what
// it has no room for.
long take(input &in, unsigned char *taken, std::size_t size)
{
	if (in.from == source::socket)
		return uninterrupted(
			[&] { return kernel::recv(in.fd, taken, size, MSG_DONTWAIT); });
	const long got = uninterrupted(
		[&] { return kernel::splice(in.fd, in.copy_pipe[1], size, SPLICE_F_NONBLOCK); });
	if (got > 0 && !read_copy(in, taken, static_cast<std::size_t>(got)))
		return -1;
	return got;
}

// Looks at the next byte of the pipe or the socket without taking it or waiting for it.
long look_at_next(input &in, unsigned char *next)
{
	if (in.from == source::socket)
		return uninterrupted(
			[&] { return kernel::recv(in.fd, next, 1, MSG_PEEK | MSG_DONTWAIT); });
	const long got = uninterrupted(
		[&] { return kernel::tee(in.fd, in.copy_pipe[1], 1, SPLICE_F_NONBLOCK); });
	if (got > 0 && !read_copy(in, next, 1))
		return -1;
	return got;
}

// Whether got, from a take or a look of size bytes, is those bytes; a call that would have
// waited for them has found them gone.
bool arrived(input &in, long got, std::size_t size)
{
	if (got < 0 && errno != EAGAIN)
		return fail_input(in, errno);
	return static_cast<std::size_t>(got) == size;
}

// The input has changed, unless a failure has said why already.
bool changed(input &in)
{
	return in.error == 0 ? fail_input(in, input_changed) : false;
}

// Takes from the pipe or the socket the bytes that the program used. They must be the bytes
// that it saw there, and so must the byte after them where it saw one, for that byte ended
// the last answer. When another reader took some in between, they are not: the input has
// changed.
bool take_used(input &in, std::size_t used, std::size_t unused)
{
	unsigned char taken[sizeof in.block];
	const long got = take(in, taken, used);
	if (!arrived(in, got, used) || !same(taken, in.block, used))
		return changed(in);
	unsigned char after;
	if (unused > 0 && (!arrived(in, look_at_next(in, &after), 1) || after != in.block[used]))
		return changed(in);
	return true;
}

bool seek_back(input &in, std::size_t unused)
{
	return lseek(in.fd, -static_cast<off_t>(unused), SEEK_CUR) >= 0 || fail_input(in, errno);
}

// Leaves a file, a pipe or a socket just after the last byte used, and forgets the bytes of
// the block after it: they are read again when they are needed. What the other kinds of
// input hand over is the program's as soon as it is read.
bool give_back(input &in)
{
	const std::size_t used = in.next;
	const std::size_t unused = in.end - in.next;
	switch (in.from) {
	case source::file:
		in.next = in.end = 0;
		return unused == 0 || seek_back(in, unused);
	case source::pipe:
	case source::socket:
		in.next = in.end = 0;
		return used == 0 || take_used(in, used, unused);
	default:
		return true;
	}
}

} // namespace

// Whatever seeks is read as a file, devices such as the null device among them. A terminal
// is known by its settings: in canonical mode it hands over a line per read; otherwise it
// hands over all that has been typed, and is read a byte at a time. A socket is known by
// its type, and whatever else does not seek is taken for a pipe until tee finds that it is
// none. Any other failure means that there is no input to read, as with a closed descriptor.
void open_input(input &in, int fd)
{
	in.fd = fd;
	termios settings;
	int type = 0;
	if (lseek(fd, 0, SEEK_CUR) >= 0)
		in.from = source::file;
	else if (errno != ESPIPE && errno != EINVAL)
		fail_input(in, errno);
	else if (tcgetattr(fd, &settings) == 0)
		in.from = (settings.c_lflag & ICANON) != 0 ? source::lines : source::bytes;
	else if (errno != ENOTTY)
		fail_input(in, errno);
	else if (kernel::socket_type(fd, &type) == 0)
		in.from = type == SOCK_STREAM ? source::socket : source::messages;
	else if (errno != ENOTSOCK)
		fail_input(in, errno);
	else if (open_copy_pipe(in))
		in.from = source::pipe;
}

long read_block(input &in)
{
	switch (in.from) {
	case source::pipe:
		return peek_pipe(in);
	case source::socket:
		return uninterrupted(
			[&] { return kernel::recv(in.fd, in.block, sizeof in.block, MSG_PEEK); });
	case source::messages:
		return read_message(in);
	case source::bytes:
		return uninterrupted([&] { return read(in.fd, in.block, 1); });
	default:
		return uninterrupted([&] { return read(in.fd, in.block, sizeof in.block); });
	}
}

bool settle(input &in)
{
	give_back(in);
	return in.error == 0;
}

void close_input(input &in)
{
	close_copy_pipe(in);
}

// Reading standard input on Linux: a file is read in blocks and sought back, a pipe and a
// stream socket are looked into before their used bytes are taken, and what cannot be
// looked into is read a line, a message or a byte at a time.
#include <cerrno>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

bool sound(const input &in)
{
	return in.failed == failure::none;
}

void failed_call(input &in)
{
	fail(in, failure::call, errno);
}

// The program's own pipe never makes it wait for what it reads there: a read that would
// wait finds the copy short of what the kernel said it holds, and fails. Its other end waits
// as the input does, since tee and splice would not wait for input into a pipe that does not
// wait.
void open_copy_pipe(input &in)
{
	if (kernel::pipe(in.copy_pipe) != 0 || kernel::set_flags(in.copy_pipe[0], O_NONBLOCK) != 0)
		failed_call(in);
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

// Reads exactly size bytes from the program's own pipe, which holds at least as many. A
// pipe of packets hands over a packet at most per read, and its copy does the same.
void read_copy(input &in, unsigned char *to, std::size_t size)
{
	for (std::size_t got = 0; got < size && sound(in);) {
		const long n =
			uninterrupted([&] { return read(in.copy_pipe[0], to + got, size - got); });
		// The program holds the other end, so its pipe never ends: a read that says so
		// has failed.
		if (n == 0)
			errno = EIO;
		if (n <= 0)
			failed_call(in);
		else
			got += static_cast<std::size_t>(n);
	}
}

// Copies up to size bytes from the front of the pipe or the socket into to, without taking
// them, and returns how many: a socket is peeked into, and of a pipe, tee makes a copy in
// the program's own pipe, from which it is read. Unless told to wait, it finds the input
// empty and fails at once where a read would wait.
std::size_t look(input &in, unsigned char *to, std::size_t size, bool wait)
{
	long got;
	if (in.from == source::socket)
		got = uninterrupted([&] {
			return kernel::recv(in.fd, to, size, MSG_PEEK | (wait ? 0 : MSG_DONTWAIT));
		});
	else
		got = uninterrupted([&] {
			return kernel::tee(in.fd, in.copy_pipe[1], size,
					   wait ? 0 : SPLICE_F_NONBLOCK);
		});
	if (got < 0 && !wait && errno == EAGAIN)
		fail(in, failure::gone);
	else if (got < 0)
		failed_call(in);
	else if (in.from == source::pipe)
		read_copy(in, to, static_cast<std::size_t>(got));
	return sound(in) ? static_cast<std::size_t>(got) : 0;
}

// Takes size bytes from the front of the pipe or the socket into to. The program has seen
// them there, so it does not wait for them: where they are gone, another reader has taken
// them. splice moves exactly so many from a pipe into the program's own, even from a pipe of
// packets, of which a read would take whole packets and drop what it has no room for.
void take(input &in, unsigned char *to, std::size_t size)
{
	for (std::size_t got = 0; got < size && sound(in);) {
		const std::size_t left = size - got;
		long n;
		if (in.from == source::socket)
			n = uninterrupted(
				[&] { return kernel::recv(in.fd, to + got, left, MSG_DONTWAIT); });
		else
			n = uninterrupted([&] {
				return kernel::splice(in.fd, in.copy_pipe[1], left,
						      SPLICE_F_NONBLOCK);
			});
		if (n == 0 || (n < 0 && errno == EAGAIN))
			fail(in, failure::gone);
		else if (n < 0)
			failed_call(in);
		else if (in.from == source::pipe)
			read_copy(in, to + got, static_cast<std::size_t>(n));
		if (n > 0)
			got += static_cast<std::size_t>(n);
	}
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

// Takes from the pipe or the socket the bytes that the program has used since it last took,
// and looks at the byte after them where it has seen one, for that byte ended the last
// answer. Both must be what it saw there; where they are not, another reader has taken
// some in between. The block stays as it is: the bytes after those taken are still at the
// front of the input, and each of them is checked in the same way when it is taken.
void take_used(input &in)
{
	const std::size_t used = in.next - in.taken;
	if (used == 0)
		return;
	unsigned char got[sizeof in.block];
	take(in, got, used);
	if (!sound(in))
		return;
	if (!same(got, in.block + in.taken, used))
		return fail(in, failure::changed);
	in.taken = in.next;
	if (in.next == in.end)
		return;
	unsigned char after = 0;
	if (look(in, &after, 1, false) == 0)
		fail(in, failure::gone);
	else if (after != in.block[in.next])
		fail(in, failure::changed);
}

void seek_back(input &in, std::size_t unused)
{
	if (lseek(in.fd, -static_cast<off_t>(unused), SEEK_CUR) < 0)
		failed_call(in);
}

// A message too long for the block would lose its end to the read: it is refused.
std::size_t read_message(input &in)
{
	const long got = uninterrupted(
		[&] { return kernel::recv(in.fd, in.block, sizeof in.block, MSG_TRUNC); });
	if (got > static_cast<long>(sizeof in.block))
		errno = EMSGSIZE;
	if (got < 0 || got > static_cast<long>(sizeof in.block)) {
		failed_call(in);
		return 0;
	}
	return static_cast<std::size_t>(got);
}

// A terminal in canonical mode hands over a line per read; otherwise it hands over all that
// has been typed, and is read a byte at a time. Any other character device is read a byte at
// a time too.
source terminal(input &in)
{
	termios settings;
	if (tcgetattr(in.fd, &settings) == 0)
		return (settings.c_lflag & ICANON) != 0 ? source::lines : source::bytes;
	if (errno != ENOTTY)
		failed_call(in);
	return source::bytes;
}

// A stream socket is looked into with a peek, which starts at its peek offset where another
// program has set one: from there on the peeks would show bytes from past the front, so such
// a socket is read a byte at a time. A kernel or a kind of socket that knows no peek offset
// refuses the option.
source socket(input &in)
{
	int type = 0;
	int offset = -1;
	if (kernel::socket_option(in.fd, SO_TYPE, &type) != 0)
		failed_call(in);
	else if (type != SOCK_STREAM)
		return source::messages;
	else if (kernel::socket_option(in.fd, SO_PEEK_OFF, &offset) != 0 && errno != ENOPROTOOPT &&
		 errno != EOPNOTSUPP)
		failed_call(in);
	else if (offset < 0)
		return source::socket;
	return source::bytes;
}

} // namespace

// The kind of file tells how it is read. Only what is a file is sought back: a device or a
// descriptor of the kernel's that takes a seek without moving would lose the bytes after the
// last one used. Whatever no kind names (a character device other than a terminal, an event
// or a timer descriptor) is read a byte at a time. Where a call that tells the kind fails,
// the input fails with it.
void open_input(input &in, int fd)
{
	in.fd = fd;
	struct stat status;
	if (fstat(fd, &status) != 0)
		failed_call(in);
	else if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))
		in.from = source::file;
	else if (S_ISCHR(status.st_mode))
		in.from = terminal(in);
	else if (S_ISSOCK(status.st_mode))
		in.from = socket(in);
	else if (S_ISFIFO(status.st_mode)) {
		in.from = source::pipe;
		open_copy_pipe(in);
	}
}

std::size_t read_block(input &in)
{
	long got;
	switch (in.from) {
	case source::pipe:
	case source::socket:
		return look(in, in.block, sizeof in.block, true);
	case source::messages:
		return read_message(in);
	case source::bytes:
		got = uninterrupted([&] { return read(in.fd, in.block, 1); });
		break;
	default:
		got = uninterrupted([&] { return read(in.fd, in.block, sizeof in.block); });
	}
	if (got < 0) {
		failed_call(in);
		return 0;
	}
	return static_cast<std::size_t>(got);
}

// A file is left just after the last byte used, and the bytes of the block after it are
// forgotten: they are read again when they are needed. A pipe and a socket give up the bytes
// used. What the other kinds of input hand over is the program's as soon as it is read.
bool settle(input &in)
{
	if (in.from == source::file && in.next < in.end)
		seek_back(in, in.end - in.next);
	if (in.from == source::file)
		in.next = in.end = 0;
	else if (in.from == source::pipe || in.from == source::socket)
		take_used(in);
	return sound(in);
}

void close_input(input &in)
{
	close_copy_pipe(in);
}

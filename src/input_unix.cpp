// Reading standard input on Linux and on any other POSIX system: a file is read in blocks and
// sought back, a stream socket, and on Linux a pipe, are looked into before their used bytes
// are taken, and what cannot be looked into is read a line, a message or a byte at a time.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <cerrno>

#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "input.h"
#include "unix_calls.h"

using calls::uninterrupted;

namespace {

bool sound(const input &in)
{
	return in.failed == failure::none;
}

void failed_call(input &in)
{
	fail(in, failure::call, errno);
}

// Whether a take or a look of bytes that the program has seen there found some. The program
// does not wait for them: one that finds nothing, or would wait, finds them gone, taken by
// another reader.
bool found(input &in, long n)
{
	if (n > 0)
		return true;
	if (n == 0 || errno == EAGAIN)
		fail(in, failure::gone);
	else
		failed_call(in);
	return false;
}

// Takes exactly size bytes from the front of the pipe or the socket into to.
void take(input &in, unsigned char *to, std::size_t size)
{
	for (std::size_t got = 0; got < size && sound(in);) {
		const long n = calls::take(in, to + got, size - got);
		if (found(in, n))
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

// Looks at the byte at the front of the pipe or the socket, where the program has seen one
// after those it took: it ended the last answer.
void look_at_next(input &in)
{
	unsigned char after = 0;
	if (found(in, calls::look(in, &after, 1, false)) && after != in.block[in.next])
		fail(in, failure::changed);
}

// Takes from the pipe or the socket the bytes that the program has used since it last took,
// and looks at the byte after them where it has seen one. Both must be what it saw there;
// where they are not, another reader has taken some in between. The block stays as it is:
// the bytes after those taken are still at the front of the input, and each of them is
// checked in the same way when it is taken.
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
	if (in.next < in.end)
		look_at_next(in);
}

void seek_back(input &in, std::size_t unused)
{
	if (lseek(in.fd, -static_cast<off_t>(unused), SEEK_CUR) < 0)
		failed_call(in);
}

// A terminal in canonical mode hands over a line per read; otherwise it hands over all that
// has been typed, and is read a byte at a time. Any other character device is read a byte at
// a time too.
source terminal_source(input &in)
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
// a socket is read a byte at a time.
source socket_source(input &in)
{
	int type = 0;
	int offset = -1;
	if (calls::socket_type(in.fd, &type) != 0 ||
	    (type == SOCK_STREAM && calls::peek_offset(in.fd, &offset) != 0)) {
		failed_call(in);
		return source::bytes;
	}
	if (type != SOCK_STREAM)
		return source::messages;
	return offset < 0 ? source::socket : source::bytes;
}

// A pipe is looked into where the system can, and read a byte at a time where it cannot.
source pipe_source(input &in)
{
	const int looks = calls::open_pipe(in);
	if (looks < 0)
		failed_call(in);
	return looks > 0 ? source::pipe : source::bytes;
}

std::size_t counted(input &in, long got)
{
	if (got >= 0)
		return static_cast<std::size_t>(got);
	failed_call(in);
	return 0;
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
		in.from = terminal_source(in);
	else if (S_ISSOCK(status.st_mode))
		in.from = socket_source(in);
	else if (S_ISFIFO(status.st_mode))
		in.from = pipe_source(in);
}

std::size_t read_block(input &in)
{
	switch (in.from) {
	case source::pipe:
	case source::socket:
		return counted(in, calls::look(in, in.block, sizeof in.block, true));
	case source::messages:
		return counted(in, calls::read_message(in.fd, in.block, sizeof in.block));
	case source::bytes:
		return counted(in, uninterrupted([&] { return read(in.fd, in.block, 1); }));
	default:
		return counted(
			in, uninterrupted([&] { return read(in.fd, in.block, sizeof in.block); }));
	}
}

// A file is left just after the last byte used, and the bytes of the block after it are
// forgotten: they are read again when they are needed. A pipe and a socket give up the bytes
// used. What the other kinds of input hand over is the program's as soon as it is read.
bool settle(input &in)
{
	if (in.from == source::file) {
		if (in.next < in.end)
			seek_back(in, in.end - in.next);
		in.next = in.end = 0;
	} else if (in.from == source::pipe || in.from == source::socket) {
		take_used(in);
	}
	return sound(in);
}

void close_input(input &in)
{
	calls::close_pipe(in);
}

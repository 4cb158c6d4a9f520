// Reading standard input on Linux and on any other POSIX system: a pipe and a stream socket
// are looked into before their used bytes are taken, and what cannot be looked into is read a
// line, a message or a byte at a time. A file's offset is the shared part's.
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

namespace {

// A terminal in canonical mode hands over a line per read. One that is not hands over all
// that has been typed, and any other character device refuses the request for a terminal's
// settings: both are read a byte at a time.
source character_source(int fd)
{
	termios settings;
	if (tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) != 0)
		return source::blocks;
	return source::bytes;
}

source socket_source(input &in)
{
	int type = 0;
	socklen_t size = sizeof type;
	if (getsockopt(in.fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0)
		fail(in, errno);
	return type == SOCK_STREAM ? source::socket : source::messages;
}

long look(const input &in, unsigned char *to, std::size_t size)
{
	if (in.own.from == source::pipe)
		return look_into_pipe(in.fd, to, size);
	return uninterrupted([&] { return recv(in.fd, to, size, MSG_PEEK); });
}

long take(const input &in, unsigned char *to, std::size_t size)
{
	if (in.own.from == source::pipe)
		return take_from_pipe(in.fd, to, size);
	return uninterrupted([&] { return recv(in.fd, to, size, 0); });
}

// A sandbox may refuse the calls that look into a pipe and take from it, as not permitted or
// not there, and a system may not have them for some kind of pipe. Until they have worked
// once, such a pipe is read a byte at a time instead.
bool refused(const input &in, int error)
{
	return in.own.from == source::pipe && !in.own.looks &&
	       (error == EPERM || error == ENOSYS || error == EINVAL);
}

// The bytes of a pipe that the program can no longer take as it looked into them: those it
// used it reads, and the rest, still in the pipe, it reads again from there a byte at a time.
long read_used(input &in, unsigned char *to, std::size_t size)
{
	in.own.from = source::bytes;
	in.end = in.next;
	return uninterrupted([&] { return read(in.fd, to, size); });
}

// Takes from the pipe or the socket the bytes used since the last take, in as many parts as
// it hands them over. They were there when the program looked, so a take that finds the
// input ended has failed.
void take_used(input &in)
{
	unsigned char taken[sizeof in.block];
	while (in.own.taken < in.next) {
		const std::size_t used = in.next - in.own.taken;
		long n = take(in, taken, used);
		if (n < 0 && refused(in, errno))
			n = read_used(in, taken, used);
		if (n == 0)
			errno = EIO;
		if (n <= 0)
			return fail(in, errno);
		in.own.taken += static_cast<std::size_t>(n);
		in.own.looks = in.own.from == source::pipe;
	}
}

} // namespace

// Anything else, a directory or a descriptor of no kind of file such as an eventfd among them,
// is read a byte at a time: the read says why it cannot be.
void open_stream(input &in, const file_status &status)
{
	const auto mode = status.st_mode;
	if (in.is_file)
		in.own.from = source::blocks;
	else if (S_ISCHR(mode))
		in.own.from = character_source(in.fd);
	else if (S_ISSOCK(mode))
		in.own.from = socket_source(in);
	else if (S_ISFIFO(mode))
		in.own.from = source::pipe;
	if (in.own.from == source::pipe && open_pipe_look() != 0)
		fail(in, errno);
}

namespace {

long read_some(input &in)
{
	switch (in.own.from) {
	case source::blocks:
		return uninterrupted([&] { return read(in.fd, in.block, sizeof in.block); });
	case source::bytes: return uninterrupted([&] { return read(in.fd, in.block, 1); });
	case source::pipe:
	case source::socket: return look(in, in.block, sizeof in.block);
	case source::messages: return read_message(in.fd, in.block, sizeof in.block);
	}
	return -1;
}

} // namespace

std::size_t read_block(input &in)
{
	in.own.taken = 0;
	long got = read_some(in);
	if (got < 0 && refused(in, errno)) {
		in.own.from = source::bytes;
		got = read_some(in);
	}
	if (got < 0) {
		fail(in, errno);
		return 0;
	}
	return static_cast<std::size_t>(got);
}

// What the other kinds of input hand over is the program's as soon as it is read.
void settle_stream(input &in)
{
	if (in.own.from == source::pipe || in.own.from == source::socket)
		take_used(in);
}

// Nothing is left to take: the pipe into which a look into a pipe copies is kept for the next
// run in the same process.
void close_input(input &)
{
}

bool window_of_its_own(const input &)
{
	return false;
}

void wait_for_line(input &)
{
}

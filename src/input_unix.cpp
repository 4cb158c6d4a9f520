// Reading standard input on Linux and on any other POSIX system: a stream socket, and on Linux
// a pipe, are looked into before their used bytes are taken, and what cannot be looked into
// is read a line, a message or a byte at a time. A file is the shared part's (input.cpp).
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

// Records why a take or a look of bytes that the program has seen at the front found none.
// The program does not wait for them: one that finds nothing, or would wait, finds them
// gone, taken by another reader.
void fail_to_find(input &in, long n)
{
	if (n == 0 || errno == EAGAIN)
		fail(in, failure::gone);
	else
		failed_call(in);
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

// Takes size bytes from the front of the pipe or the socket, the bytes from block[taken] on
// that the program has seen there, in as many parts as the system hands them over, and
// counts them taken. Each part must be what the program saw.
void take(input &in, std::size_t size)
{
	unsigned char got[sizeof in.block];
	while (size > 0) {
		const long n = calls::take(in, got, size);
		if (n <= 0)
			return fail_to_find(in, n);
		const auto part = static_cast<std::size_t>(n);
		if (!same(got, in.block + in.own.taken, part))
			return fail(in, failure::changed);
		in.own.taken += part;
		size -= part;
	}
}

// Looks at the byte at the front of the socket, where the program has seen one after those it
// took: it ended the last answer.
void look_at_next(input &in)
{
	unsigned char after = 0;
	const long n = calls::look(in, &after, 1, false);
	if (n <= 0)
		fail_to_find(in, n);
	else if (after != in.block[in.next])
		fail(in, failure::changed);
}

// Takes from the pipe or the socket the bytes that the program has used since it last took;
// the byte after them, where it has seen one, must follow them, for it ended the last answer.
// Before a take, the front is looked at: it must show the bytes that the program saw there,
// and that byte after them. Where it does not, another reader has taken some since, and the
// program takes nothing: a take would take bytes that it never saw, cut from what another
// reader goes on to read. A look that shows fewer bytes, as a socket shows no more than one
// writer's at a time to a reader that asks who wrote them, is taken as far as it goes, and
// the rest looked at again. A look that fails tells nothing of the front: the bytes are
// taken all the same, as they would have been without it, and the failure ends the input.
// The bytes are compared again as they are taken, since another reader may take between the
// look and the take (take_used holds the front against other runs of the program).
//
// A socket may show the byte after them only once they are taken, where it comes from another
// writer, and so it is looked at again then. The block stays as it is: the bytes after those
// taken are still at the front of the input, and each of them is checked in the same way when
// it is taken.
void take_held(input &in)
{
	std::size_t &taken = in.own.taken;
	const std::size_t after = in.next < in.end ? 1 : 0;
	while (taken < in.next && sound(in)) {
		const std::size_t used = in.next - taken;
		unsigned char front[sizeof in.block];
		const long shown = calls::look_before_take(in, front, used + after);
		if (shown < 0 && errno != EAGAIN) {
			failed_call(in);
			return take(in, used);
		}
		if (shown <= 0)
			return fail_to_find(in, shown);
		const auto seen = static_cast<std::size_t>(shown);
		if (!same(front, in.block + taken, seen))
			return fail(in, failure::changed);
		take(in, seen < used ? seen : used);
	}
	if (sound(in) && in.own.from == source::socket && in.next < in.end)
		look_at_next(in);
}

// Another run of the program that reads the same pipe does not take between the look and the
// take where the system can hold the front apart from it: the first take waits for a run that
// holds it, and the program holds it from there on until the input is closed. A word that the
// program reads may go on in what comes next, once it has taken all that it saw: no other run takes
// the rest of it in between, which would leave this run a word of two pieces. A hold that fails is
// a failure of the input, and the bytes are taken all the same, as where the look fails.
void take_used(input &in)
{
	if (in.own.taken == in.next)
		return;
	if (calls::hold_front(in) != 0) {
		failed_call(in);
		return take(in, in.next - in.own.taken);
	}
	take_held(in);
}

// A terminal in canonical mode hands over a line per read; otherwise it hands over all that
// has been typed, and is read a byte at a time. So is the master side of a pseudo-terminal,
// which reports the settings of its terminal but hands over all that waits there. Any other
// character device is read a byte at a time too: its driver refuses the request for a
// terminal's settings, with ENOTTY as POSIX has it or, as the random devices do, EINVAL.
source character_source(input &in, const file_status &status)
{
	termios settings;
	if (tcgetattr(in.fd, &settings) == 0)
		return (settings.c_lflag & ICANON) != 0 && !calls::is_terminal_master(in.fd, status)
			       ? source::lines
			       : source::bytes;
	if (errno != ENOTTY && errno != EINVAL)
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

source pipe_source(input &in)
{
	if (!calls::can_look_into_pipes())
		return source::pipe_bytes;
	if (calls::open_pipe(in.fd) != 0)
		failed_call(in);
	return source::pipe;
}

std::size_t counted(input &in, long got)
{
	if (got >= 0)
		return static_cast<std::size_t>(got);
	failed_call(in);
	return 0;
}

} // namespace

// Whatever no kind of file names, a descriptor of the kernel's such as an eventfd, an
// inotify descriptor or a timer, hands over whole records, or nothing at all: never the
// byte that the program reads at a time. It is refused at once, for the reason that such a
// read would give; read, it would fail as soon as a record came, and wait until then. A
// directory is read a byte at a time, and the read says why it cannot be.
void open_stream(input &in, const file_status &status)
{
	const auto mode = status.st_mode;
	if (in.file.is_file || !sound(in))
		return;
	if (S_ISCHR(mode))
		in.own.from = character_source(in, status);
	else if (S_ISSOCK(mode))
		in.own.from = socket_source(in);
	else if (S_ISFIFO(mode))
		in.own.from = pipe_source(in);
	else if (!S_ISDIR(mode))
		fail(in, failure::call, EINVAL);
}

std::size_t read_block(input &in)
{
	if (in.file.is_file)
		return read_from_file(
			in, uninterrupted([&] { return read(in.fd, in.block, sizeof in.block); }));
	in.own.taken = 0;
	switch (in.own.from) {
	case source::pipe:
	case source::socket: return counted(in, calls::look(in, in.block, sizeof in.block, true));
	case source::messages:
		return counted(in, calls::read_message(in.fd, in.block, sizeof in.block));
	case source::pipe_bytes: return counted(in, calls::read_pipe_byte(in.fd, in.block));
	case source::bytes:
		return counted(in, uninterrupted([&] { return read(in.fd, in.block, 1); }));
	default:
		return counted(
			in, uninterrupted([&] { return read(in.fd, in.block, sizeof in.block); }));
	}
}

// A pipe and a socket give up the bytes used. What the other kinds of input hand over is the
// program's as soon as it is read.
void settle_stream(input &in)
{
	if (in.own.from == source::pipe || in.own.from == source::socket)
		take_used(in);
}

void close_input(input &in)
{
	if (in.own.from == source::pipe)
		calls::close_pipe();
}

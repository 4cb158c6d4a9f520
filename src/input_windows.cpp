// Reading standard input on Windows: a file is read in blocks and sought back, the console
// a line at a time, and a pipe, which cannot be looked into without taking from it, a byte
// at a time.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include "input.h"

namespace {

// Text mode would hand over each CR LF as LF, and a file offset worked out from what it hands
// over would land one byte short for every line end. So input is read as the bytes stand (CR
// is white space like LF), and text mode's other rule is kept here, for every kind of input:
// a Ctrl+Z character ends the input. At the console that is how a person ends it, with
// Ctrl+Z and then Enter, which a read in binary mode hands over as the bytes 1A 0D 0A; what
// a line holds after its Ctrl+Z is dropped with the rest of the line.
constexpr unsigned char ctrl_z = 0x1a;

// The offset may lie past 2 GiB, in a long file of answers or one that another program has
// opened and positioned: the seek is made with 64 bits.
bool seek_back(input &in, std::size_t bytes)
{
	if (_lseeki64(in.fd, -static_cast<long long>(bytes), SEEK_CUR) >= 0)
		return true;
	fail(in, failure::call, errno);
	return false;
}

// The console hands over a line longer than the block a block at a time, and a read that
// reaches the line's end hands over its LF last: any other last byte means that the rest of
// the line waits in the console for the next read.
int read_some(input &in, unsigned size)
{
	const int got = _read(in.fd, in.block, size);
	in.in_line = in.from == source::lines && got > 0 && in.block[got - 1] != '\n';
	return got;
}

} // namespace

// The kind of file decides how it is read, since seeking a pipe or the console is not
// defined here. The console, and the other character devices such as NUL, hand over at most
// a line per read. No look into a pipe waits for its input, so a pipe is read a byte at a
// time.
void open_input(input &in, int fd)
{
	in.fd = fd;
	struct stat s;
	if (fstat(fd, &s) != 0) {
		fail(in, failure::call, errno);
		return;
	}
	if (S_ISREG(s.st_mode))
		in.from = source::file;
	else if (S_ISCHR(s.st_mode))
		in.from = source::lines;
	_setmode(fd, _O_BINARY);
}

// The bytes up to a Ctrl+Z are handed over, and the Ctrl+Z ends the input. A file is sought
// back to it, so that every read from there on stops at it, and the next reader begins with
// it; a pipe's, read alone, is a read of nothing. The console hands over a new line to a
// new read, so there the end is made final.
std::size_t read_block(input &in)
{
	const unsigned size = in.from == source::bytes ? 1 : sizeof in.block;
	const int got = read_some(in, size);
	if (got < 0)
		fail(in, failure::call, errno);
	if (got <= 0)
		return 0;
	const void *z = std::memchr(in.block, ctrl_z, static_cast<std::size_t>(got));
	if (!z)
		return static_cast<std::size_t>(got);
	const auto at = static_cast<std::size_t>(static_cast<const unsigned char *>(z) - in.block);
	if (in.from == source::file && !seek_back(in, static_cast<std::size_t>(got) - at))
		return 0;
	if (in.from == source::lines)
		in.ended = true;
	return at;
}

// Leaves the offset of a file just after the last byte used, and forgets the bytes of the
// block after it. What the console and a pipe hand over is the program's once it is read.
bool settle(input &in)
{
	if (in.from == source::file) {
		const std::size_t unused = in.end - in.next;
		in.next = in.end = 0;
		if (unused > 0)
			seek_back(in, unused);
	}
	return in.failed == failure::none;
}

// What the program leaves of the console line that holds its last answer would be read next
// by cmd, which would run it as a command, so the line is read to its end and dropped. That
// waits for the end of the dialogue rather than for a settle: a settle follows the menu
// answer too, and the word and the key may come after it in the same line. A Ctrl+Z in the
// line stops nothing here, since what a line holds after one is dropped with the rest; the
// end of input, or a read that fails, leaves nothing more to take.
void close_input(input &in)
{
	while (in.in_line)
		read_some(in, sizeof in.block);
}

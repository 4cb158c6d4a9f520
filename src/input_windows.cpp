// Reading standard input on Windows: a file in blocks, the console a line at a time, and a
// pipe, which cannot be looked into without taking from it, a byte at a time. A file's offset
// is the shared part's (input.cpp); what Windows adds is the Ctrl+Z that ends input, and the
// rest of the console line that holds the last answer.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "input.h"

namespace {

// Text mode would hand over each CR LF as LF, and a file offset worked out from what it hands
// over would land one byte short for every line end. So input is read as the bytes stand (CR
// is white space like LF), and text mode's other rule is kept here, for every kind of input:
// a Ctrl+Z character ends the input. At the console that is how a person ends it, with
// Ctrl+Z and then Enter, which a read in binary mode hands over as the bytes 1A 0D 0A; what
// a line holds after its Ctrl+Z is dropped with the rest of the line.
constexpr unsigned char ctrl_z = 0x1a;

// A console read that Ctrl+C or Ctrl+Break interrupts hands over nothing: the end of input
// that a person types there is a Ctrl+Z. Windows then ends the program from a thread of its
// own, which may come late, so the program ends itself at once, as Windows would, before it
// could take the nothing for the end of its input and answer.
int read_console(input &in, unsigned size)
{
	DWORD got = 0;
	const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(in.fd));
	const bool done = ReadConsoleA(console, in.block, size, &got, nullptr);
	if (got == 0 && (done || GetLastError() == ERROR_OPERATION_ABORTED))
		ExitProcess(STATUS_CONTROL_C_EXIT);
	if (!done) {
		errno = EIO;
		return -1;
	}
	return static_cast<int>(got);
}

// The console hands over a line longer than the block a block at a time, and a read that
// reaches the line's end hands over its LF last: any other last byte means that the rest of
// the line waits in the console for the next read.
int read_some(input &in, unsigned size)
{
	const int got = in.own.console ? read_console(in, size) : _read(in.fd, in.block, size);
	in.own.in_line = in.own.lines && got > 0 && in.block[got - 1] != '\n';
	return got;
}

} // namespace

// Seeking a pipe or the console is not defined here. The console, and the other character
// devices such as NUL, hand over at most a line per read. No look into a pipe waits for its
// input, so a pipe is read a byte at a time.
void open_stream(input &in, const file_status &status)
{
	DWORD mode = 0;
	in.own.lines = !in.is_file && S_ISCHR(status.st_mode);
	in.own.console = in.own.lines &&
			 GetConsoleMode(reinterpret_cast<HANDLE>(_get_osfhandle(in.fd)), &mode);
	_setmode(in.fd, _O_BINARY);
}

// The bytes up to a Ctrl+Z are handed over, and the Ctrl+Z ends the input. A file's offset is
// set back to it at once, as it would stand had the read stopped there, so that every read
// from there on stops at it, and the next reader begins with it; a pipe's, read alone, is a
// read of nothing. The console hands over a new line to a new read, so there the end is made
// final.
std::size_t read_block(input &in)
{
	const int got = read_some(in, in.is_file || in.own.lines ? sizeof in.block : 1);
	if (got < 0) {
		fail(in, errno);
		return 0;
	}
	const void *z = std::memchr(in.block, ctrl_z, static_cast<std::size_t>(got));
	if (!z)
		return static_cast<std::size_t>(got);
	const int stop = static_cast<int>(static_cast<const unsigned char *>(z) - in.block);
	if (in.own.lines)
		in.ended = true;
	if (in.is_file && seek_input(in.fd, stop - got, SEEK_CUR) < 0) {
		fail(in, errno);
		return 0;
	}
	return static_cast<std::size_t>(stop);
}

// What the console and a pipe hand over is the program's once it is read.
void settle_stream(input &)
{
}

// What the program leaves of the console line that holds its last answer would be read next
// by cmd, which would run it as a command, so the line is read to its end and dropped. That
// waits for the end of the dialogue rather than for a settle: a settle follows the menu
// answer too, and the word and the key may come after it in the same line. A Ctrl+Z in the
// line stops nothing here, since what a line holds after one is dropped with the rest; the
// end of input, or a read that fails, leaves nothing more to take.
void close_input(input &in)
{
	while (in.own.in_line)
		read_some(in, sizeof in.block);
}

// The program alone is attached to the console: no Command Prompt, PowerShell or Windows
// Terminal started it, or it would be attached too.
bool window_of_its_own(const input &in)
{
	DWORD attached[2];
	return in.own.console && GetConsoleProcessList(attached, 2) == 1;
}

void wait_for_line(input &in)
{
	while (read_some(in, sizeof in.block) > 0 && in.own.in_line) {
	}
}

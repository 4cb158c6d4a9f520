// Standard input as the dialogue reads it: handed out a byte at a time, from blocks read in
// the way that suits what the input is, so that what follows the last answer stays there
// for whoever reads next.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_INPUT_H
#define GLYPHROTATOR_INPUT_H

#include <cstddef>
#include <cstdio>

// Each system's reader keeps its own state in reader_state, and tells the kind of file and
// seeks with the calls of its system.
#ifdef _WIN32
#include "input_windows.h"
#else
#include "input_unix.h"
#endif

struct input {
	int fd = 0;
	// The bytes read and not yet handed out are block[next] to block[end - 1]. A file's
	// offset stands just after block[end - 1].
	std::size_t next = 0;
	std::size_t end = 0;
	// A regular file or a block device, read in blocks and settled by setting its offset
	// back to just after the last byte used.
	bool is_file = false;
	// Once input has ended or failed, it is not read again.
	bool ended = false;
	// The errno value of the call that failed, or 0 while none has.
	int error = 0;
	reader_state own;
	unsigned char block[4096];
};

// The part that every system shares (input.cpp), which the dialogue calls.

// Finds out what fd is, and makes it ready to be read.
void open_input(input &in, int fd);

// Leaves standard input just after the last byte handed out and not put back, as far as its
// kind allows. Made before every write that follows a read, so that a run which ends while
// it writes has left the input as a whole run would. Returns whether the input is sound: no
// call on it has failed, now or before.
bool settle(input &in);

// Settles the used block, reads the next one and hands out its first byte: EOF at the end of
// input, or when it has failed.
int refill(input &in);

// Each system's reader provides these: the first three for the shared part, the last for the
// dialogue.

// Makes ready to read the input as the system reads the kind that its file status tells.
void open_stream(input &in, const file_status &status);

// Reads the next block into in.block and returns its size: 0 at the end of input, and when
// the read fails, as the input then records.
std::size_t read_block(input &in);

// Settles what is no file, as settle describes.
void settle_stream(input &in);

// Ends the reading, once settle has left the input as it should be: takes what is left of the
// console line that holds the last answer, where the system leaves it there.
void close_input(input &in);

// Whether the input is a console window that the program has to itself, as when a person
// starts it from Explorer rather than from a Command Prompt: the window closes as the
// program ends. No other system has one.
bool window_of_its_own(const input &in);

// Waits until a line has been typed at the console, or the input has ended.
void wait_for_line(input &in);

// Records that a call on the input failed, with its errno value, unless one has before: the
// first failure is the one that counts. Ends the input and forgets its block.
inline void fail(input &in, int error)
{
	if (in.error == 0)
		in.error = error;
	in.ended = true;
	in.next = in.end = 0;
}

inline int next_byte(input &in)
{
	return in.next < in.end ? in.block[in.next++] : refill(in);
}

// Leaves the byte last handed out in the input, for the next read.
inline void put_back(input &in, int c)
{
	if (c != EOF)
		in.next--;
}

#endif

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

// Why the input failed. The reader records the first failure in the input, and ends it
// there; nothing else carries one, and the dialogue looks only here.
enum class failure {
	none,
	// A call of the system failed, with the errno value in input::error.
	call,
	// The bytes that the program took from its input, or the byte after them, were not those
	// that it saw there, or a file's offset was not where the program had left it: another
	// reader has taken some in between.
	changed,
	// Bytes that the program saw in a pipe or a socket were gone when it took them.
	gone,
};

// What the reader keeps of a file, a regular file or a block device, on every system: it is
// read in blocks and settled by setting its offset just after the last byte used. The offset
// is shared with every other reader of the same open file, so the program knows at each
// moment where it left it, and each settle finds it there or refuses.
struct file_offset {
	bool is_file = false;
	// The offset of block[0], and the offset that the last read left.
	long long start = 0;
	long long reached = 0;
	// The size of a file shorter than the block, by which its first read, which stops at
	// its end, tells where it began: so no call is needed to find the offset. Otherwise -1,
	// and the offset is asked for before the first read.
	long long size = -1;
	// Bytes have been read since the offset was last found where the program had left it.
	bool read_since = false;
};

// Each system's reader keeps its own state in reader_state, and tells the kind of file and
// seeks with the calls of its system.
#ifdef _WIN32
#include "input_windows.h"
#else
#include "input_unix.h"
#endif

struct input {
	int fd = 0;
	// The bytes read and not yet handed out are block[next] to block[end - 1].
	std::size_t next = 0;
	std::size_t end = 0;
	// Once input has ended or failed, it is not read again.
	bool ended = false;
	failure failed = failure::none;
	int error = 0;
	file_offset file;
	reader_state own;
	unsigned char block[4096];
};

// The part that every system shares (input.cpp).

// Finds out what fd is, makes a file ready to be read, and leaves every other kind to the
// system's reader (open_stream).
void open_input(input &in, int fd);

// Leaves standard input just after the last byte handed out and not put back, as far as its
// kind allows. Made before every write that follows a read, so that a run which ends while
// it writes has left the input as a whole run would. Returns whether the input is sound: it
// has not failed, now or before.
bool settle(input &in);

// Settles the used block, reads the next one and hands out its first byte: EOF at the end of
// input, or when it has failed.
int refill(input &in);

// Records that the input has failed, and why, unless it has failed before: the first failure
// is the one that counts. Ends the input and forgets its block.
void fail(input &in, failure why, int error = 0);

// Counts a read of got bytes from a file into the block, or records its failure (got < 0);
// returns the size of the block.
std::size_t read_from_file(input &in, long got);

// Each system's reader provides these.

// Makes ready to read fd, whose kind of file status tells, where open_input has not made it
// ready as a file; and does for every kind what the system needs before a read.
void open_stream(input &in, const file_status &status);

// Reads the next block into in.block and returns its size: 0 at the end of input, and when
// the read fails, as the input then records.
std::size_t read_block(input &in);

// Settles what is no file, as settle describes.
void settle_stream(input &in);

// Lets go of what open_input took, and takes what is left of the console line that holds the
// last answer; settle comes first.
void close_input(input &in);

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

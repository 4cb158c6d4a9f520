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

// What standard input is decides how it is read and how it is settled (see settle).
enum class source {
	// A regular file or a block device: read in blocks, and settled by seeking back to just
	// after the last byte used.
	file,
	// A pipe, looked into without taking from it, through a copy that Linux makes; settled
	// by taking the bytes used, which must be the bytes that were seen.
	pipe,
	// A stream socket, looked into with a peek, and settled as a pipe is.
	socket,
	// A terminal that hands over a line per read, the rest of which is the program's once it
	// has been read: nothing to settle. The Windows console hands over a longer line a block
	// at a time, and keeps the rest for whoever reads next: the rest of the line that holds
	// the last answer is taken when the input is closed.
	lines,
	// A socket of messages, read a whole message at a time, since a read takes the rest of
	// a message with it: nothing to settle.
	messages,
	// Anything else, read a byte at a time: the program takes no byte that it does not use
	// but the one that ends an answer, and has nothing to settle.
	bytes,
};

// Why the input failed. The reader records the first failure in the input, and ends it
// there; nothing else carries one, and the dialogue looks only here.
enum class failure {
	none,
	// A call of the system failed, with the errno value in input::error.
	call,
	// The bytes that the program took from a pipe or a socket, or the byte after them, were
	// not those that it saw there: another reader has taken some in between.
	changed,
	// Bytes that the program saw in a pipe or a socket were gone when it took them.
	gone,
};

struct input {
	int fd = 0;
	source from = source::bytes;
	// The bytes read and not yet handed out are block[next] to block[end - 1]. Of a pipe or
	// a socket, those before block[taken] are taken from it, and the rest are still there.
	std::size_t next = 0;
	std::size_t end = 0;
	std::size_t taken = 0;
	// Once input has ended or failed, it is not read again.
	bool ended = false;
	// The last read of a console ended inside a line, the rest of which waits there.
	bool in_line = false;
	failure failed = failure::none;
	int error = 0;
	// The program's own pipe that holds the copy of what waits in a pipe on Linux: its ends
	// for reading and writing.
	int copy_pipe[2] = {-1, -1};
	unsigned char block[4096];
};

// Each system's reader provides these four.

// Finds out what fd is and makes ready to read it.
void open_input(input &in, int fd);

// Reads the next block into in.block and returns its size: 0 at the end of input, and when
// the read fails, as the input then records.
std::size_t read_block(input &in);

// Leaves standard input just after the last byte handed out and not put back, as far as its
// kind allows. Made before every write that follows a read, so that a run which ends while
// it writes has left the input as a whole run would. Returns whether the input is sound: it
// has not failed, now or before.
bool settle(input &in);

// Lets go of what open_input took, and takes what is left of the console line that holds the
// last answer; settle comes first.
void close_input(input &in);

// Settles the used block, reads the next one and hands out its first byte: EOF at the end of
// input, or when it has failed.
int refill(input &in);

// Records that the input has failed, and why, unless it has failed before: the first failure
// is the one that counts. Ends the input and forgets its block.
void fail(input &in, failure why, int error = 0);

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

// Standard input as the dialogue reads it: handed out a byte at a time, from blocks read in
// the way that suits what the input is, so that what follows the last answer stays there
// for whoever reads next.
#ifndef GLYPHROTATOR_INPUT_H
#define GLYPHROTATOR_INPUT_H

#include <cstddef>
#include <cstdio>

// What standard input is decides how it is read and how it is settled (see settle).
enum class source {
	// Anything that seeks: read in blocks, and settled by seeking back to just after the
	// last byte used.
	file,
	// A pipe, looked into without taking from it, through a copy that Linux makes; settled
	// by taking the bytes used, which must be the bytes that were seen.
	pipe,
	// A stream socket, looked into with a peek, and settled as a pipe is.
	socket,
	// A terminal that hands over a line per read, the rest of which is the program's once it
	// has been read: nothing to settle.
	lines,
	// A socket of messages, read a whole message at a time, since a read takes the rest of
	// a message with it: nothing to settle.
	messages,
	// Anything else, read a byte at a time: the program takes no byte that it does not use
	// but the one that ends an answer, and has nothing to settle.
	bytes,
};

// The error of an input that another reader took from between the program's look and its
// take: the bytes taken were not the bytes seen.
constexpr int input_changed = -1;

struct input {
	int fd = 0;
	source from = source::bytes;
	// The bytes read and not yet handed out are block[next] to block[end - 1].
	std::size_t next = 0;
	std::size_t end = 0;
	// Once input has ended or failed, it is not read again.
	bool ended = false;
	// The errno value of the call that failed, or input_changed.
	int error = 0;
	// The program's own pipe that holds the copy of what waits in a pipe on Linux: its ends
	// for reading and writing.
	int copy_pipe[2] = {-1, -1};
	unsigned char block[4096];
};

// Each system's reader provides these four.

// Finds out what fd is and makes ready to read it.
void open_input(input &in, int fd);

// Reads the next block into in.block: returns its size, 0 at the end of input, or -1 with
// errno set.
long read_block(input &in);

// Leaves standard input just after the last byte handed out and not put back, as far as its
// kind allows; a file, a pipe or a socket then reads the bytes after it again. Made before
// every write that follows a read, so that a run which ends while it writes has left the
// input as a whole run would. Returns false when the input has failed, now or before.
bool settle(input &in);

// Lets go of what open_input took; settle comes first.
void close_input(input &in);

// Settles the used block, reads the next one and hands out its first byte: EOF at the end of
// input, or when it fails, as in.error then says.
int refill(input &in);

// Ends the input, which has failed with error, and forgets its block; returns false.
bool fail_input(input &in, int error);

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

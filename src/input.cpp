// The part of reading standard input that is the same on every system.
#include <cerrno>

#include "input.h"

// The end of input is final, as a person who typed it at a terminal means it to be.
int refill(input &in)
{
	if (settle(in) && !in.ended) {
		const long got = read_block(in);
		if (got > 0) {
			in.next = 0;
			in.end = static_cast<std::size_t>(got);
		} else if (got == 0) {
			in.ended = true;
		} else if (in.error == 0) {
			// A reader that failed may have said why already.
			fail_input(in, errno);
		}
	}
	return in.next < in.end ? in.block[in.next++] : EOF;
}

bool fail_input(input &in, int error)
{
	in.ended = true;
	in.error = error;
	in.next = in.end = 0;
	return false;
}

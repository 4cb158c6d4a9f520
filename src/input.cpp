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
		} else {
			// A reader that failed may have said why already.
			in.ended = true;
			if (got < 0 && in.error == 0)
				in.error = errno;
		}
	}
	return in.next < in.end ? in.block[in.next++] : EOF;
}

// The part of reading standard input that is the same on every system.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include "input.h"

// The end of input is final, as a person who typed it at a terminal means it to be.
int refill(input &in)
{
	if (settle(in) && !in.ended) {
		in.next = in.taken = 0;
		in.end = read_block(in);
		if (in.end == 0)
			in.ended = true;
	}
	return in.next < in.end ? in.block[in.next++] : EOF;
}

void fail(input &in, failure why, int error)
{
	if (in.failed == failure::none) {
		in.failed = why;
		in.error = error;
	}
	in.ended = true;
	in.next = in.end = in.taken = 0;
}

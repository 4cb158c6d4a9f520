// The part of reading standard input that is the same on every system: what a file is, how
// its offset is set back, and the refill of the block.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <cerrno>

#include "input.h"

namespace {

// The offset is set back from where the last read left it, just after the block, to just
// after the last byte used, where the next read begins.
void settle_file(input &in)
{
	const auto unused = static_cast<long long>(in.end - in.next);
	in.next = in.end = 0;
	if (unused > 0 && seek_input(in.fd, -unused, SEEK_CUR) < 0)
		fail(in, errno);
}

} // namespace

void open_input(input &in, int fd)
{
	in.fd = fd;
	file_status status;
	if (status_of(fd, &status) != 0)
		return fail(in, errno);
	in.is_file = S_ISREG(status.st_mode) || S_ISBLK(status.st_mode);
	open_stream(in, status);
}

bool settle(input &in)
{
	if (in.error == 0 && in.is_file)
		settle_file(in);
	else if (in.error == 0)
		settle_stream(in);
	return in.error == 0;
}

// The end of input is final, as a person who typed it at a terminal means it to be.
int refill(input &in)
{
	if (settle(in) && !in.ended) {
		in.next = 0;
		in.end = read_block(in);
		if (in.end == 0)
			in.ended = true;
	}
	return in.next < in.end ? in.block[in.next++] : EOF;
}

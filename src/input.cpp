// The part of reading standard input that is the same on every system: what a file is, how
// its offset is kept and put back, and the refill of the block.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <cerrno>

#include "input.h"

namespace {

bool sound(const input &in)
{
	return in.failed == failure::none;
}

// A file shorter than the block is read to its end by the first read, which so tells where
// it began. The size of a longer file, or of one whose size says nothing (a block device, or
// a file of the kernel's that gives 0), does not, and there the offset is asked for before
// the first read: asked for after it, it would take in whatever another reader had moved it
// by in between.
void open_file(input &in, long long size)
{
	in.file.is_file = true;
	if (size > 0 && size < static_cast<long long>(sizeof in.block)) {
		in.file.size = size;
		return;
	}
	const long long offset = seek_input(in.fd, 0, SEEK_CUR);
	if (offset < 0)
		return fail(in, failure::call, errno);
	in.file.start = in.file.reached = offset;
}

// The offset is set by a seek relative to where the program left it, which returns where it
// lands: that must be where the used bytes end, known from where the block began. Where it
// is not, another reader has moved the offset since the program last read: it refuses, and
// puts the offset back where that reader left it, as the program found it. A settle with
// nothing read since the last one has nothing to find out.
void settle_file(input &in)
{
	file_offset &file = in.file;
	const long long used_end = file.start + static_cast<long long>(in.next);
	in.next = in.end = 0;
	if (!file.read_since || !sound(in))
		return;
	const long long landed = seek_input(in.fd, used_end - file.reached, SEEK_CUR);
	if (landed < 0)
		return fail(in, failure::call, errno);
	if (landed != used_end) {
		// The program refuses all the same; a seek that fails here changes nothing of that.
		seek_input(in.fd, file.reached - used_end, SEEK_CUR);
		return fail(in, failure::changed);
	}
	file.start = file.reached = used_end;
	file.read_since = false;
}

} // namespace

void open_input(input &in, int fd)
{
	in.fd = fd;
	file_status status;
	if (status_of(fd, &status) != 0)
		return fail(in, failure::call, errno);
	if (S_ISREG(status.st_mode) || S_ISBLK(status.st_mode))
		open_file(in, static_cast<long long>(status.st_size));
	open_stream(in, status);
}

// A first read that filled the block, or read more than the file held, did not stop at the
// end of the file that fstat measured: the file has grown in between, and where the read
// began cannot be told.
std::size_t read_from_file(input &in, long got)
{
	file_offset &file = in.file;
	if (got < 0) {
		fail(in, failure::call, errno);
		return 0;
	}
	if (got == 0)
		return 0;
	if (file.size >= 0) {
		if (got == static_cast<long>(sizeof in.block) || got > file.size) {
			fail(in, failure::changed);
			return 0;
		}
		file.start = file.reached = file.size - got;
		file.size = -1;
	}
	file.reached += got;
	file.read_since = true;
	return static_cast<std::size_t>(got);
}

bool settle(input &in)
{
	if (in.file.is_file)
		settle_file(in);
	else if (sound(in))
		settle_stream(in);
	return sound(in);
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

void fail(input &in, failure why, int error)
{
	if (in.failed == failure::none) {
		in.failed = why;
		in.error = error;
	}
	in.ended = true;
	in.next = in.end = 0;
}

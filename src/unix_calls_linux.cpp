// The reader's calls on Linux: a pipe is looked into through a copy that tee makes in a pipe
// of the program's own, and the bytes used are moved there by splice.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "unix_calls.h"

namespace {

// The ends for reading and writing of the program's own pipe, which holds each copy until it
// is read. The program reads one standard input, and so needs one such pipe, which it opens
// at its first pipe and keeps to its end: a run that reads another pipe in the same process
// finds it empty.
int copy[2] = {-1, -1};

// Reads the size bytes that tee or splice has just put into the program's own pipe. Of a
// pipe of packets, the copy too hands over a packet at most per read.
long read_copy(unsigned char *to, long size)
{
	for (long got = 0; got < size;) {
		const long n = uninterrupted([&] {
			return read(copy[0], to + got, static_cast<std::size_t>(size - got));
		});
		// The program holds the other end, so its pipe never ends: a read that says so
		// has failed.
		if (n == 0)
			errno = EIO;
		if (n <= 0)
			return -1;
		got += n;
	}
	return size;
}

} // namespace

int open_pipe_look()
{
	return copy[0] >= 0 ? 0 : pipe(copy);
}

long look_into_pipe(int fd, unsigned char *to, std::size_t size)
{
	const long got = uninterrupted([&] { return tee(fd, copy[1], size, 0); });
	return got > 0 ? read_copy(to, got) : got;
}

// splice moves exactly so many bytes, even from a pipe of packets, of which a read would
// take a whole packet and drop what it has no room for.
long take_from_pipe(int fd, unsigned char *to, std::size_t size)
{
	const long got =
		uninterrupted([&] { return splice(fd, nullptr, copy[1], nullptr, size, 0); });
	return got > 0 ? read_copy(to, got) : got;
}

// With MSG_TRUNC, the read says how long the message was.
long read_message(int fd, unsigned char *to, std::size_t size)
{
	const long got = uninterrupted([&] { return recv(fd, to, size, MSG_TRUNC); });
	if (got > static_cast<long>(size)) {
		errno = EMSGSIZE;
		return -1;
	}
	return got;
}

// Writing to the standard streams on Windows, with the line ends that Windows text has.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <cerrno>

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "output.h"

// The C run-time's text mode would make each LF a CR LF, but at the console Wine's would also
// take each byte above 127 for a character of the C locale, not of the console's code page,
// in which it was typed. So the bytes are written as they stand, each LF with a CR before it.
//
// A pipe whose reader has gone fails a write with ERROR_NO_DATA (the pipe is being closed),
// or under Wine with ERROR_PIPE_NOT_CONNECTED, which the C run-time reports as an invalid
// argument. It is told by its name instead.
long write_some(int fd, const char *data, std::size_t size)
{
	// Room for the longest write with a CR before each LF, so that each goes out in one
	// piece, as on Linux; kept out of the stack, which may be smaller.
	static char text[2 * longest_write];
	std::size_t taken = 0;
	unsigned made = 0;
	for (; taken < size && made + 2 <= sizeof text; taken++) {
		if (data[taken] == '\n')
			text[made++] = '\r';
		text[made++] = data[taken];
	}
	// The text is written whole, so that no line end is ever split between two writes.
	_setmode(fd, _O_BINARY);
	for (unsigned done = 0; done < made;) {
		const int put = _write(fd, text + done, made - done);
		if (put < 0) {
			const DWORD why = GetLastError();
			if (why == ERROR_NO_DATA || why == ERROR_PIPE_NOT_CONNECTED ||
			    why == ERROR_BROKEN_PIPE)
				errno = EPIPE;
			return -1;
		}
		if (put == 0)
			return 0;
		done += static_cast<unsigned>(put);
	}
	return static_cast<long>(taken);
}

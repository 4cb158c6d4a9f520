// Writing to the standard streams on Windows.
#include <cerrno>

#include <io.h>
#include <windows.h>

#include "output.h"

// A pipe whose reader has gone fails a write with ERROR_NO_DATA (the pipe is being closed),
// or under Wine with ERROR_PIPE_NOT_CONNECTED, which the C run-time reports as an invalid
// argument. It is told by its name instead.
long write_some(int fd, const char *data, std::size_t size)
{
	const int put = _write(fd, data, static_cast<unsigned>(size));
	if (put < 0) {
		const DWORD why = GetLastError();
		if (why == ERROR_NO_DATA || why == ERROR_PIPE_NOT_CONNECTED ||
		    why == ERROR_BROKEN_PIPE)
			errno = EPIPE;
	}
	return put;
}

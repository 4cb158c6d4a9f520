// Writing to the standard streams where write(2) says all there is to say.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <unistd.h>

#include "output.h"

long write_some(int fd, const char *data, std::size_t size)
{
	return write(fd, data, size);
}

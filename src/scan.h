// The syntax of the answers: white space, integers and words, as the dialogue reads them
// from its input.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_SCAN_H
#define GLYPHROTATOR_SCAN_H

#include <cstdint>

#include "input.h"

enum class outcome { read, missing, malformed, too_large };

// Reads an optionally signed integer after any white space: 0x or 0X and hexadecimal digits,
// 0 and octal digits, or decimal digits. 0x with no hexadecimal digit after it is read and is
// malformed: it began a number that never came. The first byte that cannot continue the
// number stays in the input. A number outside the signed 32-bit range is read to its end and is too
// large, never wrapped around into some other value.
outcome read_integer(input &in, std::int32_t *value);

// Reads the next run of bytes that are not white space into text, which has room for
// max_length of them; a longer run is too large as soon as its first byte too many arrives,
// and that byte stays in the input. No terminator is written.
outcome read_word(input &in, char *text, std::uint32_t max_length, std::uint32_t *length);

#endif

// The syntax of the answers: white space, integers and words.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan.h"

namespace {

// White space as the C locale has it: the blank and tab, line feed, vertical tab, form feed
// and carriage return (9 to 13). Bytes 128 to 255 are never white space. A table answers for
// each byte, and for EOF in its first entry, in the fewest instructions.
struct blank_bytes {
	bool is[257] = {};
	constexpr blank_bytes()
	{
		for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'})
			is[c + 1] = true;
	}
};
constexpr blank_bytes blanks;

bool is_blank(int c)
{
	return blanks.is[c + 1];
}

int skip_blanks(input &in)
{
	int c;
	do
		c = next_byte(in);
	while (is_blank(c));
	return c;
}

// The digit's value in any base up to 16; 16 for a byte that is no digit at all.
unsigned digit_value(int c)
{
	if (c >= '0' && c <= '9')
		return static_cast<unsigned>(c - '0');
	if (c >= 'a' && c <= 'f')
		return static_cast<unsigned>(c - 'a' + 10);
	if (c >= 'A' && c <= 'F')
		return static_cast<unsigned>(c - 'A' + 10);
	return 16;
}

// Whether any of the eight bytes in eight is below limit (at most 128): subtracting limit
// from each byte borrows into its top bit only where the byte was smaller.
constexpr bool has_byte_below(unsigned char limit, std::uint64_t eight)
{
	constexpr std::uint64_t each = 0x0101010101010101;
	return ((eight - each * limit) & ~eight & each * 0x80) != 0;
}

// Copies into to the bytes of the block from the next one up to the first white space or the
// end of the block, at most room of them, and returns how many. A long word is taken without
// a call for each byte, and eight bytes at a step while none of them lies below '!', as all
// white space does.
std::size_t copy_word_part(input &in, char *to, std::size_t room)
{
	const std::size_t from = in.next;
	const std::size_t stop = std::min(in.end, from + room);
	std::size_t i = from;
	for (std::uint64_t eight; i + 8 <= stop; i += 8) {
		std::memcpy(&eight, in.block + i, 8);
		if (has_byte_below('!', eight))
			break;
		std::memcpy(to + (i - from), &eight, 8);
	}
	for (; i < stop && !is_blank(in.block[i]); i++)
		to[i - from] = static_cast<char>(in.block[i]);
	in.next = i;
	return i - from;
}

} // namespace

outcome read_integer(input &in, std::int32_t *value)
{
	int c = skip_blanks(in);
	if (c == EOF)
		return outcome::missing;
	const bool negative = c == '-';
	if (c == '-' || c == '+')
		c = next_byte(in);

	// A 0 is a number by itself, but 0x is only the start of one: without a hexadecimal
	// digit after it, it is read and is no number, as ISO C's scanf has it.
	unsigned base = 10;
	bool digits = false;
	if (c == '0') {
		digits = true;
		base = 8;
		c = next_byte(in);
		if (c == 'x' || c == 'X') {
			digits = false;
			base = 16;
			c = next_byte(in);
		}
	}

	const std::uint64_t limit = negative ? 0x80000000u : 0x7fffffffu;
	std::uint64_t magnitude = 0;
	for (unsigned d; (d = digit_value(c)) < base; c = next_byte(in)) {
		digits = true;
		// Held just past the limit, so that a long run of digits cannot overflow it.
		magnitude = magnitude * base + d;
		if (magnitude > limit)
			magnitude = limit + 1;
	}
	put_back(in, c);

	if (!digits)
		return outcome::malformed;
	if (magnitude > limit)
		return outcome::too_large;
	const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
	*value = static_cast<std::int32_t>(negative ? -signed_magnitude : signed_magnitude);
	return outcome::read;
}

outcome read_word(input &in, char *text, std::uint32_t max_length, std::uint32_t *length)
{
	int c = skip_blanks(in);
	if (c == EOF)
		return outcome::missing;
	std::uint32_t n = 0;
	while (c != EOF && !is_blank(c)) {
		if (n == max_length) {
			put_back(in, c);
			return outcome::too_large;
		}
		text[n++] = static_cast<char>(c);
		n += static_cast<std::uint32_t>(copy_word_part(in, text + n, max_length - n));
		c = next_byte(in);
	}
	*length = n;
	return outcome::read;
}

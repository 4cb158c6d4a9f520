// The Caesar shift: each letter moves a key's number of places along its own alphabet.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include "cipher.h"

namespace {

constexpr unsigned letters = 26;

// The remainder is taken on the signed key, so that -1 moves back by one place; as an
// unsigned value it would stand for 2^32 - 1, which is 21 places, not 25.
unsigned forward_shift(std::int32_t key)
{
	const int shift = key % static_cast<int>(letters);
	return static_cast<unsigned>(shift < 0 ? shift + static_cast<int>(letters) : shift);
}

// A letter moves shift places along its own alphabet, from z round to a; any other byte
// stays as it is. Setting bit 5 turns a capital into its small letter and no other byte into
// a letter, so one test finds both alphabets. Byte-wide arithmetic without a table lets the
// compiler work on many bytes of the word at once.
unsigned char rotate(unsigned char c, unsigned char shift)
{
	const auto place = static_cast<unsigned char>((c | 0x20) - 'a');
	if (place >= letters)
		return c;
	auto moved = static_cast<unsigned char>(place + shift);
	if (moved >= letters)
		moved = static_cast<unsigned char>(moved - letters);
	return static_cast<unsigned char>(c - place + moved);
}

void rotate_all(const char *text, unsigned shift, std::uint32_t length, char *result)
{
	const auto by = static_cast<unsigned char>(shift);
	for (std::uint32_t i = 0; i < length; i++)
		result[i] = static_cast<char>(rotate(static_cast<unsigned char>(text[i]), by));
}

} // namespace

void encrypt(const char *text, std::int32_t key, std::uint32_t length, char *result)
{
	rotate_all(text, forward_shift(key), length, result);
}

void decrypt(const char *text, std::int32_t key, std::uint32_t length, char *result)
{
	rotate_all(text, (letters - forward_shift(key)) % letters, length, result);
}

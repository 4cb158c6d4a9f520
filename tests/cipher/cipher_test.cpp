// Tests of the shift cipher on its own, without the dialogue around it.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <climits>
#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "cipher.h"

namespace {

using cipher = void (*)(const char *, std::int32_t, std::uint32_t, char *);

// Runs the cipher into a buffer one byte longer than the text, whose last byte must stay
// untouched: the cipher writes exactly one byte for each byte of the text.
std::string apply(cipher f, const std::string &text, std::int32_t key)
{
	std::string result(text.size() + 1, '#');
	f(text.data(), key, static_cast<std::uint32_t>(text.size()), result.data());
	EXPECT_EQ(result.back(), '#') << "written past the end of the result";
	result.pop_back();
	return result;
}

struct shift {
	const char *text;
	std::int32_t key;
	const char *encrypted;
};

// GoogleTest names each shift's test after what this writes, and CTest takes that name as it
// stands, where bytes beyond printable ASCII would not read as text: those are written as
// \xHH escapes, and a backslash or quote is escaped so that the text inside the quotes is
// told apart from its end.
void PrintTo(const shift &s, std::ostream *os)
{
	static const char hex[] = "0123456789abcdef";
	*os << '"';
	for (const char *p = s.text; *p != '\0'; p++) {
		const auto byte = static_cast<unsigned char>(*p);
		if (byte == '\\' || byte == '"')
			*os << '\\' << *p;
		else if (byte >= 0x20 && byte < 0x7f)
			*os << *p;
		else
			*os << "\\x" << hex[byte >> 4] << hex[byte & 0xf];
	}
	*os << "\" with key " << s.key;
}

class known_shift : public testing::TestWithParam<shift> {};

TEST_P(known_shift, encrypts_and_decrypts)
{
	const shift &s = GetParam();
	EXPECT_EQ(apply(encrypt, s.text, s.key), s.encrypted);
	EXPECT_EQ(apply(decrypt, s.encrypted, s.key), s.text);
}

INSTANTIATE_TEST_SUITE_P(
	cipher, known_shift,
	testing::Values(shift{"abc", 3, "def"}, shift{"xyz", 3, "abc"}, shift{"hello", 0, "hello"},
			shift{"hello", 26, "hello"}, shift{"hello", 52, "hello"},
			shift{"abcdefghijklmnopqrstuvwxyz", 1, "bcdefghijklmnopqrstuvwxyza"},
			shift{"abcdefghijklmnopqrstuvwxyz", 25, "zabcdefghijklmnopqrstuvwxy"},
			shift{"zzzz", 1, "aaaa"}, shift{"abc", 27, "bcd"}, shift{"abc", -1, "zab"},
			shift{"abc", -27, "zab"}, shift{"abc", -26, "abc"},
			shift{"abc", INT32_MAX, "xyz"}, shift{"abc", INT32_MIN, "cde"},
			shift{"Hello, World!", 13, "Uryyb, Jbeyq!"}, shift{"XYZ", 3, "ABC"},
			shift{"a1-b.Z! \x80\xff", 1, "b1-c.A! \x80\xff"}, shift{"", 5, ""}));

// For keys 1 to 25, z becomes the letter at position key - 1, and a decrypts to the letter
// at position 26 - key.
TEST(cipher, wraps_at_the_ends_of_the_alphabet)
{
	for (std::int32_t key = 1; key <= 25; key++) {
		EXPECT_EQ(apply(encrypt, "z", key),
			  std::string(1, static_cast<char>('a' + key - 1)));
		EXPECT_EQ(apply(decrypt, "a", key),
			  std::string(1, static_cast<char>('a' + 26 - key)));
	}
}

std::string all_bytes()
{
	std::string bytes;
	for (int b = 0; b < 256; b++)
		bytes += static_cast<char>(b);
	return bytes;
}

bool is_letter(unsigned char c)
{
	return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

class every_byte : public testing::TestWithParam<std::int32_t> {};

TEST_P(every_byte, round_trips_and_keeps_what_is_no_letter)
{
	const std::int32_t key = GetParam();
	const std::string bytes = all_bytes();
	const std::string encrypted = apply(encrypt, bytes, key);
	EXPECT_EQ(apply(decrypt, encrypted, key), bytes);
	EXPECT_EQ(apply(encrypt, apply(decrypt, bytes, key), key), bytes);
	for (int b = 0; b < 256; b++) {
		const auto in = static_cast<unsigned char>(bytes[static_cast<std::size_t>(b)]);
		const auto out = static_cast<unsigned char>(encrypted[static_cast<std::size_t>(b)]);
		if (!is_letter(in))
			EXPECT_EQ(out, in) << "byte " << b;
		else
			EXPECT_TRUE(is_letter(out) && (in >= 'a') == (out >= 'a')) << "byte " << b;
	}
}

INSTANTIATE_TEST_SUITE_P(cipher, every_byte,
			 testing::Values(INT32_MIN, INT32_MIN + 1, INT32_MAX - 1, INT32_MAX));
INSTANTIATE_TEST_SUITE_P(near_zero, every_byte, testing::Range(-30, 31));

// The result may be written over the text itself.
TEST(cipher, works_in_place)
{
	char word[] = "Zebra";
	encrypt(word, 1, 5, word);
	EXPECT_STREQ(word, "Afcsb");
	decrypt(word, 1, 5, word);
	EXPECT_STREQ(word, "Zebra");
}

} // namespace

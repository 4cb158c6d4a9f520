// The Caesar shift: each letter moves a key's number of places along its own alphabet.
#include "cipher.h"

namespace {

constexpr int letters = 26;

// The remainder is taken on the signed key, so that -1 moves back by one place; as an
// unsigned value it would stand for 2^32 - 1, which is 21 places, not 25.
int forward_shift(std::int32_t key)
{
	int shift = key % letters;
	return shift < 0 ? shift + letters : shift;
}

// The key's two alphabets, for capitals and small letters, laid into a table of all 256
// byte values, so that each byte of the word takes one lookup; bytes that are no letter
// map to themselves.
void rotate_all(const char *text, int shift, std::uint32_t length, char *result)
{
	unsigned char table[256];
	for (int b = 0; b < 256; b++)
		table[b] = static_cast<unsigned char>(b);
	for (int p = 0; p < letters; p++) {
		const int to = (p + shift) % letters;
		table['a' + p] = static_cast<unsigned char>('a' + to);
		table['A' + p] = static_cast<unsigned char>('A' + to);
	}
	for (std::uint32_t i = 0; i < length; i++)
		result[i] = static_cast<char>(table[static_cast<unsigned char>(text[i])]);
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

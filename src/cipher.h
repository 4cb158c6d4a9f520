// The Caesar shift over the letters a to z and A to Z, apart from any input or output.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_CIPHER_H
#define GLYPHROTATOR_CIPHER_H

#include <cstdint>

// Both functions write one byte into result for each of the length bytes of text, and
// nothing else: no terminator. Any key is valid; it acts modulo 26, so -1 works as 25.
// Letters keep their case; every other byte is copied unchanged. result may be text.
void encrypt(const char *text, std::int32_t key, std::uint32_t length, char *result);
void decrypt(const char *text, std::int32_t key, std::uint32_t length, char *result);

#endif

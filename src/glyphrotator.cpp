// glyphrotator: encrypts or decrypts one word with the Caesar shift, in a console dialogue.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include "dialogue.h"

int main()
{
	return dialogue(0, 1, 2);
}

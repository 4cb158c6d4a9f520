// glyphrotator: encrypts or decrypts one word with the Caesar shift, in a console dialogue.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include "dialogue.h"

// The work takes no arguments: any there are ask about the program, and are answered instead.
int main(int argc, char *argv[])
{
	if (argc > 1)
		return answer_arguments(argc, argv, 1, 2);
	return dialogue(0, 1, 2);
}

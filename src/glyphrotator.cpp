// glyphrotator: encrypts or decrypts one word with the Caesar shift, in a console dialogue.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include "dialogue.h"

// The work takes no arguments: any there are ask about the program, and are answered instead.
// Windows hands wmain the arguments as they were typed; main's would be in the code page,
// with a letter that looks alike for each character that it lacks.
#ifdef _WIN32
int wmain(int argc, wchar_t *argv[])
#else
int main(int argc, char *argv[])
#endif
{
	if (argc > 1)
		return answer_arguments(argc, argv, 1, 2);
	return dialogue(0, 1, 2);
}

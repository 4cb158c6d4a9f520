// The console dialogue of glyphrotator, apart from the process that runs it.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#ifndef GLYPHROTATOR_DIALOGUE_H
#define GLYPHROTATOR_DIALOGUE_H

// Holds the whole dialogue on the given file descriptors for standard input, output and
// error, and returns the exit status: 0, or 1 when the run was refused or its input or
// output failed. It leaves what follows its last answer in the input for whoever reads
// next, as far as the kind of input allows: all after the last byte it used from a file, a
// pipe or a stream socket; from a terminal, the lines after the one that holds the last
// answer; from a socket of messages, the messages after the one that holds the byte that
// ended the last answer; and of anything else, all but that byte. It leaves the input so before
// every write that follows a read.
int dialogue(int in, int out, int err);

// The arguments as the system passes them: bytes, or on Windows the characters of UTF-16
// as they were typed.
#ifdef _WIN32
using argument_char = wchar_t;
#else
using argument_char = char;
#endif

// Answers the arguments of a person who asks about the program, arguments[1] on; count holds
// the program's name too, as main's argc does. One argument of --help or -h (or /? on
// Windows) writes the usage to out, and --version the version line; either returns 0, or 1
// where out cannot be written. Any other argument, or more than one, is named in one line on
// err, with a pointer to --help, and gives 2.
int answer_arguments(int count, argument_char *const arguments[], int out, int err);

#endif

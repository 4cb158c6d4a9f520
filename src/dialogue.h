// The console dialogue of glyphrotator, apart from the process that runs it.
#ifndef GLYPHROTATOR_DIALOGUE_H
#define GLYPHROTATOR_DIALOGUE_H

// Holds the whole dialogue on the given file descriptors for standard input, output and
// error, and returns the exit status: 0, or 1 when the run was refused or its input or
// output failed. It takes no more of the input than the answers it needs and leaves the
// rest to whoever reads next: a file's offset is put back after the last byte it used. To
// look into a pipe on Linux it opens a pipe of its own, which lasts as long as the process.
int dialogue(int in, int out, int err);

#endif

// The dialogue of glyphrotator: the menu, the word and the key, and the one line of answer.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

#include "cipher.h"
#include "dialogue.h"

namespace {

// What the program says. The prompts end in a blank so that the answer is typed beside them.
constexpr char menu_prompt[] = "option( 1: encrypt / 2: decrypt / 3: version ): ";
constexpr char text_prompt[] = "Text and Key(text key): ";
constexpr char version_screen[] = "\n"
				  "glyphrotator\n"
				  "============\n"
				  "\n"
				  "glyphrotator " GLYPHROTATOR_VERSION
				  " was written on 2026-12-22 by the glyphrotator authors.\n";
constexpr char error_code[] = "Errorcode: 0x0001";

// The longest word; its buffer holds one byte more, for the line end of the result.
constexpr std::uint32_t max_text = 254;

// The streams are used through their descriptors: the C library's buffered streams would
// cost a program this small more at start-up than everything else it does.
long write_some(int fd, const void *data, unsigned size)
{
	return write(fd, data, size);
}

// Where standard input comes from decides how it is read, since what follows the last answer
// belongs to whoever reads next. A file is read in blocks, and its offset is put back after
// the last byte used. A terminal hands over at most a line per read, and the rest of the line
// that holds the last answer is the program's, not the shell's; the other character devices,
// such as the null device, are read alike. A pipe is read in blocks where the system can look
// into it without taking what it sees. Anything else, such as a socket, is read a byte at a
// time, since nothing read from it can be put back.
enum class source { file, terminal, pipe, stream };

// Standard input, handed out a byte at a time.
struct input {
	int fd = 0;
	source from = source::stream;
	// Bytes one read asks for.
	unsigned chunk = 1;
	std::size_t next = 0;
	std::size_t end = 0;
	bool ended = false;
	int error = 0;
	// The pipe of the program's own through which it looks into a pipe: its ends for
	// reading and writing.
	int copy[2] = {-1, -1};
	unsigned char block[4096];
};

#ifdef _WIN32
// Text mode would hand over each CR LF as LF, and a file offset worked out from what it hands
// over would land one byte short for every line end. So input is read as the bytes stand (CR
// is white space like LF), and text mode's other rule is kept here: a Ctrl+Z byte ends input
// from a file or a pipe, while the console has a rule of its own for it.
//
// The kind of file decides how it is read, since seeking a pipe or the console is not defined
// here. No look into a pipe waits for its input, so a pipe is read a byte at a time.
source kind_of(int fd)
{
	struct stat s;
	if (fstat(fd, &s) != 0)
		return source::stream;
	if (S_ISREG(s.st_mode))
		return source::file;
	return S_ISCHR(s.st_mode) ? source::terminal : source::stream;
}

void open_input(input &in, int fd)
{
	in.fd = fd;
	in.from = kind_of(fd);
	if (in.from != source::stream)
		in.chunk = sizeof in.block;
	_setmode(fd, _O_BINARY);
}

void step_back(const input &in, std::size_t bytes)
{
	_lseek(in.fd, -static_cast<long>(bytes), SEEK_CUR);
}

long read_block(input &in)
{
	const long got = _read(in.fd, in.block, in.chunk);
	if (got <= 0 || in.from == source::terminal)
		return got;
	const void *z = std::memchr(in.block, 0x1a, static_cast<std::size_t>(got));
	if (!z)
		return got;
	const long at = static_cast<const unsigned char *>(z) - in.block;
	if (in.from == source::file)
		step_back(in, static_cast<std::size_t>(got - at));
	in.ended = true;
	return at;
}

// Leaves the offset of a file just after the last byte the dialogue used.
void give_back(const input &in)
{
	if (in.from == source::file)
		step_back(in, in.end - in.next);
}
#else
// Whatever can seek is read as a file, and a terminal is known by its settings. What else
// cannot seek is taken for a pipe, until tee finds that it is none, as of a socket; a
// descriptor that fails to seek for another reason is no input at all, and its read says so.
source kind_of(int fd)
{
	if (lseek(fd, 0, SEEK_CUR) >= 0)
		return source::file;
	if (errno != ESPIPE)
		return source::stream;
	return isatty(fd) ? source::terminal : source::pipe;
}

// Linux copies what waits in a pipe into another pipe without taking it (tee). The program
// reads a pipe through such a copy in blocks, as it reads a file, and takes from the pipe the
// bytes it has used: a whole block before it looks at the next, and at the end the bytes up
// to the last one it used. The copy lasts as long as the process.
void open_input(input &in, int fd)
{
	in.fd = fd;
	in.from = kind_of(fd);
	if (in.from == source::pipe && pipe(in.copy) != 0)
		in.from = source::stream;
	if (in.from != source::stream)
		in.chunk = sizeof in.block;
}

// Reads exactly bytes into the block from a pipe that is known to hold them.
long read_exactly(int fd, input &in, std::size_t bytes)
{
	std::size_t got = 0;
	while (got < bytes) {
		const long n = read(fd, in.block + got, bytes - got);
		if (n < 0 && errno == EINTR)
			continue;
		if (n <= 0)
			return n;
		got += static_cast<std::size_t>(n);
	}
	return static_cast<long>(got);
}

// Takes from the pipe the bytes of the block that the dialogue has used.
void take(input &in, std::size_t used)
{
	read_exactly(in.fd, in, used);
	in.next = in.end = 0;
}

long look_into_pipe(input &in)
{
	take(in, in.end);
	const long got = tee(in.fd, in.copy[1], in.chunk, 0);
	if (got < 0 && errno == EINVAL) {
		in.from = source::stream;
		in.chunk = 1;
		return read(in.fd, in.block, in.chunk);
	}
	return got > 0 ? read_exactly(in.copy[0], in, static_cast<std::size_t>(got)) : got;
}

long read_block(input &in)
{
	if (in.from == source::pipe)
		return look_into_pipe(in);
	return read(in.fd, in.block, in.chunk);
}

// Leaves the offset of a file, or what is left in a pipe, just after the last byte the
// dialogue used.
void give_back(input &in)
{
	if (in.from == source::file)
		lseek(in.fd, -static_cast<off_t>(in.end - in.next), SEEK_CUR);
	else if (in.from == source::pipe)
		take(in, in.next);
}
#endif

// Reads the next block and hands out its first byte. The end of input is final, as a person
// who typed it at a terminal means it to be.
int refill(input &in)
{
	while (!in.ended) {
		const long got = read_block(in);
		if (got > 0) {
			in.next = 0;
			in.end = static_cast<std::size_t>(got);
			break;
		}
		if (got < 0 && errno == EINTR)
			continue;
		in.ended = true;
		if (got < 0)
			in.error = errno;
	}
	return in.next < in.end ? in.block[in.next++] : EOF;
}

inline int next_byte(input &in)
{
	return in.next < in.end ? in.block[in.next++] : refill(in);
}

// Leaves the byte last handed out in the input, for the next read.
void put_back(input &in, int c)
{
	if (c != EOF)
		in.next--;
}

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

enum class outcome { read, missing, malformed, too_large };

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

// Reads an optionally signed integer: 0x or 0X and hexadecimal digits, 0 and octal digits,
// or decimal digits. The first byte that cannot continue the number stays in the input.
// A number outside the signed 32-bit range is read to its end and reported as too large,
// never wrapped around into some other value.
outcome read_integer(input &in, std::int32_t *value)
{
	int c = skip_blanks(in);
	if (c == EOF)
		return outcome::missing;
	const bool negative = c == '-';
	if (c == '-' || c == '+')
		c = next_byte(in);

	unsigned base = 10;
	bool digits = false;
	if (c == '0') {
		digits = true;
		base = 8;
		c = next_byte(in);
		if (c == 'x' || c == 'X') {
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

// Copies into to the bytes of the block from the next one up to the first white space or the
// end of the block, at most room of them, and returns how many: a long word is taken in one
// loop, not with a call for each byte.
std::size_t copy_word_part(input &in, char *to, std::size_t room)
{
	const std::size_t from = in.next;
	const std::size_t stop = std::min(in.end, from + room);
	std::size_t i = from;
	for (; i < stop && !is_blank(in.block[i]); i++)
		to[i - from] = static_cast<char>(in.block[i]);
	in.next = i;
	return i - from;
}

// Reads the next run of bytes that are not white space; a run too long for text is refused
// as soon as its first byte too many arrives, and that byte stays in the input.
outcome read_word(input &in, char (&text)[max_text + 1], std::uint32_t *length)
{
	int c = skip_blanks(in);
	if (c == EOF)
		return outcome::missing;
	std::uint32_t n = 0;
	while (c != EOF && !is_blank(c)) {
		if (n == max_text) {
			put_back(in, c);
			return outcome::too_large;
		}
		text[n++] = static_cast<char>(c);
		n += static_cast<std::uint32_t>(copy_word_part(in, text + n, max_text - n));
		c = next_byte(in);
	}
	*length = n;
	return outcome::read;
}

// Writes all of data, in one call unless the system takes it in parts.
bool write_all(int fd, const char *data, std::size_t size)
{
	while (size > 0) {
		const long put = write_some(fd, data, static_cast<unsigned>(size));
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0) {
			// Nothing written and no reason given: the device is as good as full.
			if (put == 0)
				errno = ENOSPC;
			return false;
		}
		data += put;
		size -= static_cast<std::size_t>(put);
	}
	return true;
}

template <std::size_t n>
bool say(int fd, const char (&text)[n])
{
	return write_all(fd, text, n - 1);
}

// Every diagnostic is one line on standard error, written at once; the run then fails. The
// longest of them, with the longest message the C library has for an error, fits the line
// with room to spare.
int complain(int err, const char *what, const char *reason = nullptr)
{
	char line[256];
	const int n = std::snprintf(line, sizeof line, "glyphrotator: %s%s%s\n", what,
				    reason ? ": " : "", reason ? reason : "");
	write_all(err, line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
	return 1;
}

int cannot_write(int err)
{
	return complain(err, "cannot write standard output", std::strerror(errno));
}

int cannot_read(int err, int error)
{
	return complain(err, "cannot read standard input", std::strerror(error));
}

const char *key_problem(outcome o)
{
	switch (o) {
	case outcome::missing:
		return "the key is missing";
	case outcome::malformed:
		return "the key is not a number";
	default:
		return "the key is outside the range -2147483648 to 2147483647";
	}
}

const char *text_problem(outcome o)
{
	return o == outcome::missing ? "the text is missing"
				     : "the text is longer than 254 characters";
}

// A menu answer that is no number keeps the preset 3; one beyond 32 bits is still a
// number, just not 1, 2 or 3.
std::int32_t read_option(input &in)
{
	std::int32_t option = 3;
	if (read_integer(in, &option) == outcome::too_large)
		option = 0;
	return option;
}

// Reads the word and the key that answer the second prompt. Returns what is wrong with
// them, or nullptr when both are there and sound.
const char *read_text_and_key(input &in, char (&text)[max_text + 1], std::uint32_t *length,
			      std::int32_t *key)
{
	outcome got = read_word(in, text, length);
	if (got != outcome::read)
		return text_problem(got);
	got = read_integer(in, key);
	if (got != outcome::read)
		return key_problem(got);
	return nullptr;
}

// The dialogue itself, from the menu prompt to the answer.
int converse(input &in, int out, int err)
{
	if (!say(out, menu_prompt))
		return cannot_write(err);
	const std::int32_t option = read_option(in);
	if (in.error)
		return cannot_read(err, in.error);
	if (option == 3)
		return say(out, version_screen) ? 0 : cannot_write(err);
	if (option != 1 && option != 2) {
		say(err, error_code);
		return 0;
	}

	if (!say(out, text_prompt))
		return cannot_write(err);
	char line[max_text + 1];
	std::uint32_t length = 0;
	std::int32_t key = 0;
	const char *problem = read_text_and_key(in, line, &length, &key);
	if (in.error)
		return cannot_read(err, in.error);
	if (problem)
		return complain(err, problem);

	// The word turns into the result line where it stands.
	if (option == 1)
		encrypt(line, key, length, line);
	else
		decrypt(line, key, length, line);
	line[length] = '\n';
	return write_all(out, line, length + 1) ? 0 : cannot_write(err);
}

} // namespace

int dialogue(int in_fd, int out, int err)
{
	input in;
	open_input(in, in_fd);
	const int status = converse(in, out, err);
	give_back(in);
	return status;
}

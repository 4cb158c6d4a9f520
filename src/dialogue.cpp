// The dialogue of glyphrotator: the menu, the word and the key, and the one line of answer.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifdef _WIN32
#include <io.h>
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

// The text buffer holds the longest word and its terminating NUL.
constexpr std::uint32_t max_text = 254;

// The streams are used through their descriptors: the C library's buffered streams would
// cost a program this small more at start-up than everything else it does.
long read_some(int fd, void *buffer, unsigned size)
{
	return read(fd, buffer, size);
}

long write_some(int fd, const void *data, unsigned size)
{
	return write(fd, data, size);
}

// Standard input, read in blocks and handed out a byte at a time.
struct input {
	int fd;
	std::size_t next;
	std::size_t end;
	bool ended;
	int error;
	unsigned char block[4096];
};

// The end of input is final, as a person who typed it at a terminal means it to be.
bool refill(input &in)
{
	while (!in.ended) {
		const long got = read_some(in.fd, in.block, sizeof in.block);
		if (got > 0) {
			in.next = 0;
			in.end = static_cast<std::size_t>(got);
			return true;
		}
		if (got < 0 && errno == EINTR)
			continue;
		in.ended = true;
		if (got < 0)
			in.error = errno;
	}
	return false;
}

inline int next_byte(input &in)
{
	if (in.next == in.end && !refill(in))
		return EOF;
	return in.block[in.next++];
}

// White space as the C locale has it: the blank and tab, line feed, vertical tab, form feed
// and carriage return (9 to 13). Bytes 128 to 255 are never white space.
bool is_blank(int c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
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
	// The byte just handed out is still in the block.
	if (c != EOF)
		in.next--;

	if (!digits)
		return outcome::malformed;
	if (magnitude > limit)
		return outcome::too_large;
	const auto signed_magnitude = static_cast<std::int64_t>(magnitude);
	*value = static_cast<std::int32_t>(negative ? -signed_magnitude : signed_magnitude);
	return outcome::read;
}

// Reads the next run of bytes that are not white space; a run too long for text is refused
// as soon as its first byte too many arrives.
outcome read_word(input &in, char (&text)[max_text + 1], std::uint32_t *length)
{
	int c = skip_blanks(in);
	if (c == EOF)
		return outcome::missing;
	std::uint32_t n = 0;
	for (; c != EOF && !is_blank(c); c = next_byte(in)) {
		if (n == max_text)
			return outcome::too_large;
		text[n++] = static_cast<char>(c);
	}
	text[n] = '\0';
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
		if (put <= 0)
			return false;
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

// Every diagnostic is one line on standard error, written at once; the run then fails.
int complain(int err, const char *what, const char *reason = nullptr)
{
	char line[256];
	const int n = std::snprintf(line, sizeof line, "glyphrotator: %s%s%s\n", what,
				    reason ? ": " : "", reason ? reason : "");
	if (n <= 0)
		return 1;
	// A line too long for the buffer is cut, and still ends.
	std::size_t size = static_cast<std::size_t>(n);
	if (size >= sizeof line) {
		size = sizeof line - 1;
		line[size - 1] = '\n';
	}
	write_all(err, line, size);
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

} // namespace

int dialogue(int in_fd, int out, int err)
{
	input in{in_fd, 0, 0, false, 0, {}};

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
	char text[max_text + 1];
	std::uint32_t length = 0;
	std::int32_t key = 0;
	const char *problem = read_text_and_key(in, text, &length, &key);
	if (in.error)
		return cannot_read(err, in.error);
	if (problem)
		return complain(err, problem);

	char line[max_text + 1];
	if (option == 1)
		encrypt(text, key, length, line);
	else
		decrypt(text, key, length, line);
	line[length] = '\n';
	return write_all(out, line, length + 1) ? 0 : cannot_write(err);
}

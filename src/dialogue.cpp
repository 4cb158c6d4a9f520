// The dialogue of glyphrotator: the menu, the word and the key, and the one line of answer.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "cipher.h"
#include "dialogue.h"
#include "input.h"
#include "output.h"
#include "scan.h"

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
// Written on a line of its own after the answer, whatever it was, where the window would
// close with the program.
constexpr char window_closes[] = "\nPress Enter to close this window.";
// The arguments are for a person who asks about the program; its work takes none. Each
// system's program speaks of its own keys and manual.
constexpr char usage[] =
	"Usage: glyphrotator\n"
#ifdef _WIN32
	"       glyphrotator --help | /? | --version\n"
#else
	"       glyphrotator --help | --version\n"
#endif
	"\n"
	"Encrypts or decrypts one word with the Caesar shift cipher. It asks what to do\n"
	"(1 encrypt, 2 decrypt, 3 version), then for a word and a key, the number of\n"
	"places to shift, and writes the result on one line. The answers may also come\n"
	"from a pipe or a file: echo 1 hello 3 | glyphrotator\n"
	"\n"
#ifdef _WIN32
	"To end the input, press Ctrl+Z and then Enter. README.txt beside\n"
	"glyphrotator.exe tells all.\n"
#else
	"To end the input, press Ctrl+D at a terminal.\n"
	"The manual tells all: man glyphrotator\n"
#endif
	"\n"
#ifdef _WIN32
	"  -h, --help, /?  write this help and end\n"
	"  --version       write the version and end\n";
#else
	"  -h, --help  write this help and end\n"
	"  --version   write the version and end\n";
#endif
constexpr char version_line[] = "glyphrotator " GLYPHROTATOR_VERSION "\n";
// The argument stands quoted between the two.
constexpr char unexpected_argument[] = "glyphrotator: unexpected argument \"";
constexpr char unexpected_end[] = "\": glyphrotator --help tells how to run it\n";

// The longest word; its buffer holds one byte more, for the line end of the result.
constexpr std::uint32_t max_text = 254;

// Writes all of data, in one call unless the system takes it in parts. The streams are
// used through their descriptors: the C library's buffered streams would cost a program
// this small more at start-up than everything else it does.
bool write_all(int fd, const char *data, std::size_t size)
{
	while (size > 0) {
		const long put = write_some(fd, data, size);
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
// with room to spare. Should the C library fail to make the line, the run still says that it
// failed.
int complain(int err, const char *what, const char *reason = nullptr)
{
	char line[256];
	const int n = std::snprintf(line, sizeof line, "glyphrotator: %s%s%s\n", what,
				    reason ? ": " : "", reason ? reason : "");
	if (n < 0)
		say(err, "glyphrotator: the run failed, and why cannot be said\n");
	else
		write_all(err, line, std::min(static_cast<std::size_t>(n), sizeof line - 1));
	return 1;
}

// The reason that a call failed, in the same words on every system. Each C library words
// the errors in its own way (musl's "I/O error" is glibc's "Input/output error", the Windows
// run-time's "Not enough space" glibc's "Cannot allocate memory"), so the errors that the
// program's calls can meet have their words here, glibc's; any other is the C library's. A
// switch rather than a table of pointers, which the loader would have to relocate at every
// start.
const char *reason(int error)
{
	switch (error) {
	case EPERM: return "Operation not permitted";
	case ENOENT: return "No such file or directory";
	case EINTR: return "Interrupted system call";
	case EIO: return "Input/output error";
	case ENXIO: return "No such device or address";
	case EBADF: return "Bad file descriptor";
	case EAGAIN: return "Resource temporarily unavailable";
	case ENOMEM: return "Cannot allocate memory";
	case EACCES: return "Permission denied";
	case EFAULT: return "Bad address";
	case EBUSY: return "Device or resource busy";
	case ENODEV: return "No such device";
	case EISDIR: return "Is a directory";
	case EINVAL: return "Invalid argument";
	case ENFILE: return "Too many open files in system";
	case EMFILE: return "Too many open files";
	case ENOTTY: return "Inappropriate ioctl for device";
	case EFBIG: return "File too large";
	case ENOSPC: return "No space left on device";
	case ESPIPE: return "Illegal seek";
	case EROFS: return "Read-only file system";
	case EPIPE: return "Broken pipe";
	case EOVERFLOW: return "Value too large for defined data type";
	case ENOTSOCK: return "Socket operation on non-socket";
	case EMSGSIZE: return "Message too long";
	case EOPNOTSUPP: return "Operation not supported";
	case ENOBUFS: return "No buffer space available";
	case ENOTCONN: return "Transport endpoint is not connected";
	case ECONNRESET: return "Connection reset by peer";
	case ETIMEDOUT: return "Connection timed out";
	case ENOSYS: return "Function not implemented";
	default: return std::strerror(error);
	}
}

int cannot_write(int err, const char *what = "cannot write standard output")
{
	return complain(err, what, reason(errno));
}

// The reader has recorded why the input failed.
int cannot_read(int err, const input &in)
{
	return complain(err, "cannot read standard input", reason(in.error));
}

const char *key_problem(outcome o)
{
	switch (o) {
	case outcome::missing: return "the key is missing";
	case outcome::malformed: return "the key is not a number";
	default: return "the key is outside the range -2147483648 to 2147483647";
	}
}

const char *text_problem(outcome o)
{
	return o == outcome::missing ? "the text is missing" : "the text is longer than 254 bytes";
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
	outcome got = read_word(in, text, max_text, length);
	if (got != outcome::read)
		return text_problem(got);
	got = read_integer(in, key);
	if (got != outcome::read)
		return key_problem(got);
	return nullptr;
}

// The dialogue itself, from the menu prompt to the answer. Each answer is settled in the
// input before anything more is written.
int converse(input &in, int out, int err)
{
	if (!say(out, menu_prompt))
		return cannot_write(err);
	const std::int32_t option = read_option(in);
	if (!settle(in))
		return cannot_read(err, in);
	if (option == 3)
		return say(out, version_screen) ? 0 : cannot_write(err);
	if (option != 1 && option != 2)
		return say(err, error_code) ? 0 : cannot_write(err, "cannot write standard error");

	if (!say(out, text_prompt))
		return cannot_write(err);
	char line[max_text + 1];
	std::uint32_t length = 0;
	std::int32_t key = 0;
	const char *problem = read_text_and_key(in, line, &length, &key);
	if (!settle(in))
		return cannot_read(err, in);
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

#ifdef _WIN32
constexpr bool wide_arguments = true;

bool is(const wchar_t *argument, const wchar_t *name)
{
	return std::wcscmp(argument, name) == 0;
}

// /? is how Windows asks for help.
bool asks_for_help(const wchar_t *argument)
{
	return is(argument, L"--help") || is(argument, L"-h") || is(argument, L"/?");
}

bool asks_for_version(const wchar_t *argument)
{
	return is(argument, L"--version");
}

// A character of UTF-16 takes one unit, or two: a high surrogate and a low one. A surrogate
// without its other half stands for itself.
std::uint32_t next_character(const wchar_t *&at)
{
	const std::uint32_t first = *at++;
	if (first < 0xd800 || first > 0xdbff || *at < 0xdc00 || *at > 0xdfff)
		return first;
	return 0x10000 + ((first - 0xd800) << 10) + (*at++ - 0xdc00u);
}
#else
constexpr bool wide_arguments = false;

bool is(const char *argument, const char *name)
{
	return std::strcmp(argument, name) == 0;
}

// Outside Windows, /? is a path, which a shell may make of a pattern, and no question.
bool asks_for_help(const char *argument)
{
	return is(argument, "--help") || is(argument, "-h");
}

bool asks_for_version(const char *argument)
{
	return is(argument, "--version");
}

// The program knows no locale: each byte is a character of its own.
std::uint32_t next_character(const char *&at)
{
	return static_cast<unsigned char>(*at++);
}
#endif

// Puts a character into to as a C string literal holds it, as GNU's tools quote a name in the
// style of C: the quote, the backslash and every character that does not print escaped. A
// control character, or a byte past 126, which the program takes for no character, has
// three octal digits; a character of Windows past 127, the four or eight hexadecimal digits
// of its code, as \u03a9. So nothing of an argument reaches the terminal raw, the line stays
// one line, and it names what was typed. Returns how many bytes it put there.
std::size_t quote(std::uint32_t c, char *to)
{
	if (c >= ' ' && c <= '~' && c != '"' && c != '\\') {
		to[0] = static_cast<char>(c);
		return 1;
	}
	to[0] = '\\';
	if (c == '"' || c == '\\') {
		to[1] = static_cast<char>(c);
		return 2;
	}
	if (c >= '\a' && c <= '\r') {
		to[1] = "abtnvfr"[c - '\a'];
		return 2;
	}
	if (c < 0x80 || !wide_arguments) {
		to[1] = static_cast<char>('0' + (c >> 6));
		to[2] = static_cast<char>('0' + (c >> 3 & 7));
		to[3] = static_cast<char>('0' + (c & 7));
		return 4;
	}
	const int digits = c > 0xffff ? 8 : 4;
	to[1] = c > 0xffff ? 'U' : 'u';
	for (int i = 0; i < digits; i++)
		to[2 + i] = "0123456789abcdef"[c >> 4 * (digits - 1 - i) & 15];
	return 2 + static_cast<std::size_t>(digits);
}

// The argument is named as the person typed it, quoted, in one write like every diagnostic.
// The line has room for the longest that Linux or Windows passes, and is kept out of the
// stack, which may be smaller. A longer argument, which another system may pass, is written
// in parts.
int unexpected(int err, const argument_char *argument)
{
	constexpr std::size_t longest_escape = 10;
	static char line[longest_write];
	std::size_t n = sizeof unexpected_argument - 1;
	std::memcpy(line, unexpected_argument, n);
	while (*argument != 0) {
		if (n + longest_escape + sizeof unexpected_end > sizeof line) {
			if (!write_all(err, line, n))
				return 2;
			n = 0;
		}
		n += quote(next_character(argument), line + n);
	}
	std::memcpy(line + n, unexpected_end, sizeof unexpected_end - 1);
	write_all(err, line, n + sizeof unexpected_end - 1);
	return 2;
}

} // namespace

int answer_arguments(int count, argument_char *const arguments[], int out, int err)
{
	const argument_char *asked = arguments[1];
	const bool help = asks_for_help(asked);
	if (!help && !asks_for_version(asked))
		return unexpected(err, asked);
	if (count > 2)
		return unexpected(err, arguments[2]);
	const bool written = help ? say(out, usage) : say(out, version_line);
	return written ? 0 : cannot_write(err);
}

int dialogue(int in_fd, int out, int err)
{
	input in;
	open_input(in, in_fd);
	const int status = converse(in, out, err);
	close_input(in);
	// A window that closes with the program would take its last line with it unread.
	if (window_of_its_own(in)) {
		say(out, window_closes);
		wait_for_line(in);
	}
	return status;
}

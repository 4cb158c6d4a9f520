// Runs the whole dialogue on the fuzzer's bytes as standard input, from a file and from a
// pipe, and aborts on any outcome the program must never have.
//
// SPDX-FileCopyrightText: 2026 the glyphrotator authors
// SPDX-License-Identifier: MIT
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include "dialogue.h"

namespace {

const std::string menu = "option( 1: encrypt / 2: decrypt / 3: version ): ";
const std::string text_prompt = "Text and Key(text key): ";
const std::string screen_start = "\nglyphrotator\n============\n\n";
const std::string error_code = "Errorcode: 0x0001";
constexpr std::size_t max_text = 254;

void require(bool holds, const char *what, const std::string &out, const std::string &err)
{
	if (holds)
		return;
	std::fprintf(stderr, "broken: %s\nstandard output: %s\nstandard error: %s\n", what,
		     out.c_str(), err.c_str());
	std::abort();
}

// Files in memory stand for the three streams; they are made once and emptied for each run.
struct streams {
	int in = memfd_create("in", 0);
	int out = memfd_create("out", 0);
	int err = memfd_create("err", 0);
};

const streams &files()
{
	static const streams s;
	if (s.in < 0 || s.out < 0 || s.err < 0)
		std::abort();
	return s;
}

void fill(int fd, const std::string &bytes)
{
	if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 ||
	    write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
	    lseek(fd, 0, SEEK_SET) != 0)
		std::abort();
}

// All that is left to read from fd: of a file, from where the program left its offset on;
// of a pipe, what the program did not take.
std::string contents(int fd)
{
	std::string bytes;
	char block[4096];
	ssize_t n;
	while ((n = read(fd, block, sizeof block)) > 0)
		bytes.append(block, static_cast<std::size_t>(n));
	if (n < 0)
		std::abort();
	return bytes;
}

std::string written(int fd)
{
	lseek(fd, 0, SEEK_SET);
	return contents(fd);
}

struct run {
	int status;
	std::string out;
	std::string err;
	// What the program left of standard input.
	std::string rest;

	bool operator==(const run &other) const
	{
		return status == other.status && out == other.out && err == other.err &&
		       rest == other.rest;
	}
};

// The lowest descriptor that is not open: what the next open would be given.
int lowest_free_descriptor()
{
	const int probe = dup(0);
	if (probe < 0)
		std::abort();
	close(probe);
	return probe;
}

run converse(int in)
{
	const streams &s = files();
	fill(s.out, "");
	fill(s.err, "");
	const int free_before = lowest_free_descriptor();
	const int status = dialogue(in, s.out, s.err);
	run r{status, written(s.out), written(s.err), contents(in)};
	// A descriptor left open would be found only after thousands of runs, once none is free.
	require(lowest_free_descriptor() == free_before,
		"a run leaves no descriptor open but the program's own pipe", r.out, r.err);
	return r;
}

run through_file(const std::string &input)
{
	fill(files().in, input);
	return converse(files().in);
}

// A pipe that holds all of the input and has no writer left, made anew for each run; the
// program opens a pipe of its own to look into it at its first, and keeps that one for every
// later run, so that the runs do not run out of descriptors. Input too large for the pipe is
// left out.
bool through_pipe(const std::string &input, run *r)
{
	int ends[2];
	if (pipe(ends) != 0)
		std::abort();
	fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
	const bool fits = input.size() <= static_cast<std::size_t>(fcntl(ends[1], F_GETPIPE_SZ));
	if (fits &&
	    write(ends[1], input.data(), input.size()) != static_cast<ssize_t>(input.size()))
		std::abort();
	close(ends[1]);
	if (fits)
		*r = converse(ends[0]);
	close(ends[0]);
	return fits;
}

// A reading of the input made apart from the program's own, with the C library's strtoll,
// whose base 0 takes the same signed decimal, 0 octal and 0x hexadecimal syntax. Where 0x
// has no hexadecimal digit after it, strtoll takes the 0 alone; for the program that 0x is
// read and is no number.
bool is_blank(char c)
{
	return c == ' ' || (c >= '\t' && c <= '\r');
}

enum class number { none, fits, beyond };

number read_number(const std::string &input, std::size_t *at, std::int32_t *value)
{
	// strtoll stops at a NUL, as the program's reading does: a NUL is no digit.
	const char *start = input.c_str() + *at;
	char *end;
	errno = 0;
	const long long n = std::strtoll(start, &end, 0);
	if (end == start)
		return number::none;
	const char *digits = start + std::strspn(start, " \t\n\v\f\r");
	digits += *digits == '+' || *digits == '-';
	if (end == digits + 1 && *digits == '0' && (*end == 'x' || *end == 'X')) {
		*at += static_cast<std::size_t>(end + 1 - start);
		return number::none;
	}
	*at += static_cast<std::size_t>(end - start);
	if (errno == ERANGE || n < INT32_MIN || n > INT32_MAX)
		return number::beyond;
	*value = static_cast<std::int32_t>(n);
	return number::fits;
}

std::string read_word(const std::string &input, std::size_t *at)
{
	while (*at < input.size() && is_blank(input[*at]))
		++*at;
	const std::size_t start = *at;
	while (*at < input.size() && !is_blank(input[*at]))
		++*at;
	return input.substr(start, *at - start);
}

bool is_refusal(const run &r)
{
	return r.status == 1 && r.out == menu + text_prompt &&
	       r.err.rfind("glyphrotator: ", 0) == 0 && r.err.find('\n') == r.err.size() - 1;
}

void check(const std::string &input)
{
	const run r = through_file(input);
	require(r.out.rfind(menu, 0) == 0, "the output begins with the menu prompt", r.out, r.err);
	run piped;
	require(!through_pipe(input, &piped) || piped == r,
		"a pipe gives the answer and leaves the rest that a file does", piped.out,
		piped.err);
	// How far into the input the program left it.
	const std::size_t used = input.size() - r.rest.size();

	std::size_t at = 0;
	std::int32_t option = 3;
	const number menu_answer = read_number(input, &at, &option);
	if (menu_answer == number::beyond)
		option = 0;
	if (option == 3) {
		const bool screen =
			r.out.compare(menu.size(), screen_start.size(), screen_start) == 0 &&
			r.out.back() == '\n';
		require(screen && r.err.empty() && r.status == 0, "the version screen", r.out,
			r.err);
		require(menu_answer == number::none || used == at,
			"the input after the menu answer is left", r.out, r.err);
		return;
	}
	if (option != 1 && option != 2) {
		require(r.out == menu && r.err == error_code && r.status == 0, "the error code",
			r.out, r.err);
		require(used == at, "the input after the menu answer is left", r.out, r.err);
		return;
	}

	const std::string word = read_word(input, &at);
	std::int32_t key = 0;
	if (word.empty() || word.size() > max_text ||
	    read_number(input, &at, &key) != number::fits) {
		require(is_refusal(r), "a refusal", r.out, r.err);
		return;
	}

	const std::string head = menu + text_prompt;
	require(r.status == 0 && r.err.empty() && r.out.size() == head.size() + word.size() + 1 &&
			r.out.compare(0, head.size(), head) == 0 && r.out.back() == '\n',
		"a result line as long as the word", r.out, r.err);
	require(used == at, "the input after the key is left", r.out, r.err);
	const std::string result = r.out.substr(head.size(), word.size());

	const std::string back = option == 1 ? "2" : "1";
	const run undone = through_file(back + " " + result + " " + std::to_string(key) + "\n");
	require(undone.status == 0 && undone.out == head + word + "\n",
		"the opposite option gives back the word", undone.out, undone.err);
}

} // namespace

// A first run on a pipe, before those that count, in which the program opens its own pipe.
extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	int ends[2];
	if (pipe(ends) != 0)
		std::abort();
	close(ends[1]);
	dialogue(ends[0], files().out, files().err);
	close(ends[0]);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	check(std::string(reinterpret_cast<const char *>(data), size));
	return 0;
}

// Runs the whole dialogue on the fuzzer's bytes as standard input and aborts on any outcome
// the program must never have.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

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

void fill(int fd, const std::string &bytes)
{
	if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0 ||
	    write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
	    lseek(fd, 0, SEEK_SET) != 0)
		std::abort();
}

std::string contents(int fd)
{
	std::string bytes;
	char block[4096];
	ssize_t n;
	lseek(fd, 0, SEEK_SET);
	while ((n = read(fd, block, sizeof block)) > 0)
		bytes.append(block, static_cast<std::size_t>(n));
	return bytes;
}

struct run {
	int status;
	std::string out;
	std::string err;
	// How far into standard input the program left the offset.
	std::size_t used;
};

run converse(const std::string &input)
{
	static const streams s;
	if (s.in < 0 || s.out < 0 || s.err < 0)
		std::abort();
	fill(s.in, input);
	fill(s.out, "");
	fill(s.err, "");
	const int status = dialogue(s.in, s.out, s.err);
	const off_t used = lseek(s.in, 0, SEEK_CUR);
	if (used < 0)
		std::abort();
	return {status, contents(s.out), contents(s.err), static_cast<std::size_t>(used)};
}

// A reading of the input made apart from the program's own, with the C library's strtoll,
// whose base 0 takes the same signed decimal, 0 octal and 0x hexadecimal syntax. Where 0x
// has no hexadecimal digit after it, strtoll takes the 0 alone; the program, like scanf,
// has read the x as well.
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
	if (end == digits + 1 && *digits == '0' && (*end == 'x' || *end == 'X'))
		++end;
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
	const run r = converse(input);
	require(r.out.rfind(menu, 0) == 0, "the output begins with the menu prompt", r.out, r.err);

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
		require(menu_answer == number::none || r.used == at,
			"the input after the menu answer is left", r.out, r.err);
		return;
	}
	if (option != 1 && option != 2) {
		require(r.out == menu && r.err == error_code && r.status == 0, "the error code",
			r.out, r.err);
		require(r.used == at, "the input after the menu answer is left", r.out, r.err);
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
	require(r.used == at, "the input after the key is left", r.out, r.err);
	const std::string result = r.out.substr(head.size(), word.size());

	const std::string back = option == 1 ? "2" : "1";
	const run undone = converse(back + " " + result + " " + std::to_string(key) + "\n");
	require(undone.status == 0 && undone.out == head + word + "\n",
		"the opposite option gives back the word", undone.out, undone.err);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	check(std::string(reinterpret_cast<const char *>(data), size));
	return 0;
}

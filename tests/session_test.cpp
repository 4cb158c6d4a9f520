// Drives the real program the way a person does: each answer is sent only once its prompt
// has been seen, over a pipe and over a pseudo-terminal.
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const std::string menu = "option( 1: encrypt / 2: decrypt / 3: version ): ";
const std::string text_prompt = "Text and Key(text key): ";

// The program under test, with the end of its standard input in our hands. Its output is
// collected as it comes; standard input stays open until the session ends.
class session {
      public:
	session(const session &) = delete;
	session &operator=(const session &) = delete;

	~session()
	{
		if (pid_ > 0) {
			kill(pid_, SIGKILL);
			waitpid(pid_, nullptr, 0);
		}
		close(to_);
		if (from_ != to_)
			close(from_);
	}

	// Over pipes: standard output to one, standard input from another. A shell command in
	// then runs after the program on the same streams.
	static session over_pipes(const char *then)
	{
		int in[2];
		int out[2];
		if (pipe(in) != 0 || pipe(out) != 0)
			throw std::runtime_error("pipe");
		const pid_t pid = fork();
		if (pid == 0) {
			dup2(in[0], 0);
			dup2(out[1], 1);
			close(in[0]);
			close(in[1]);
			close(out[0]);
			close(out[1]);
			start(then);
		}
		close(in[0]);
		close(out[1]);
		return session(pid, in[1], out[0]);
	}

	// On a terminal, which echoes what is typed and ends output lines with CR LF. A terminal
	// in canonical mode hands over what is typed a line at a time.
	static session on_terminal(const char *then)
	{
		return on_terminal_in_mode(then, true);
	}

	// Not in canonical mode, a read waits for at least minimum bytes.
	static session on_terminal_in_mode(const char *then, bool canonical, cc_t minimum = 1)
	{
		termios settings{};
		settings.c_iflag = ICRNL;
		settings.c_oflag = OPOST | ONLCR;
		settings.c_cflag = CS8 | CREAD;
		settings.c_lflag = ECHO | ECHOE | ISIG | (canonical ? ICANON : 0);
		settings.c_cc[VEOF] = 4;
		settings.c_cc[VMIN] = minimum;
		cfsetispeed(&settings, B38400);
		cfsetospeed(&settings, B38400);
		int terminal;
		const pid_t pid = forkpty(&terminal, nullptr, &settings, nullptr);
		if (pid == 0)
			start(then);
		if (pid < 0)
			throw std::runtime_error("forkpty");
		return session(pid, terminal, terminal);
	}

	// Reads until the output so far ends with text; fails after a few seconds.
	::testing::AssertionResult shows(const std::string &text)
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!ends_with(seen_, text)) {
			const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
				deadline - std::chrono::steady_clock::now());
			pollfd p{from_, POLLIN, 0};
			if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
				return ::testing::AssertionFailure()
				       << "waited for " << text << ", saw " << seen_;
			char block[512];
			const ssize_t n = read(from_, block, sizeof block);
			if (n <= 0)
				return ::testing::AssertionFailure()
				       << "output ended before " << text << ", saw " << seen_;
			seen_.append(block, static_cast<std::size_t>(n));
		}
		return ::testing::AssertionSuccess();
	}

	// Waits until the program is blocked in a call on its standard input, which it makes
	// only once all that was typed before has reached it: what is typed next cannot arrive
	// together with that. The call is the system's own, whose number an emulator's system
	// may give another meaning, so only its first argument counts.
	::testing::AssertionResult waits_for_input() const
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (std::chrono::steady_clock::now() < deadline) {
			std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
			long number = -1;
			std::string fd;
			if (call >> number >> fd && number >= 0 && fd == "0x0")
				return ::testing::AssertionSuccess();
			usleep(1000);
		}
		return ::testing::AssertionFailure() << "the program never waited for its input";
	}

	void type(const std::string &text)
	{
		ASSERT_EQ(write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
	}

	// The program must end by itself, with its standard input still open.
	int status()
	{
		const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		int status = 0;
		pid_t done;
		while ((done = waitpid(pid_, &status, WNOHANG)) == 0 &&
		       std::chrono::steady_clock::now() < deadline)
			usleep(1000);
		if (done != pid_)
			return -1;
		pid_ = -1;
		return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
	}

	const std::string &seen() const
	{
		return seen_;
	}

      private:
	session(pid_t pid, int to, int from) : pid_(pid), to_(to), from_(from)
	{
	}

	// Starts the program, through the emulator that runs it where there is one; a shell
	// command then runs after it.
	[[noreturn]] static void start(const char *then)
	{
		const char *first = *GLYPHROTATOR_EMULATOR ? GLYPHROTATOR_EMULATOR : GLYPHROTATOR;
		const char *second = *GLYPHROTATOR_EMULATOR ? GLYPHROTATOR : nullptr;
		if (then) {
			const std::string script = std::string("\"$0\" \"$@\"; ") + then;
			execl("/bin/sh", "sh", "-c", script.c_str(), first, second,
			      static_cast<char *>(nullptr));
		} else {
			execl(first, first, second, static_cast<char *>(nullptr));
		}
		_exit(127);
	}

	static bool ends_with(const std::string &s, const std::string &end)
	{
		return s.size() >= end.size() &&
		       s.compare(s.size() - end.size(), end.size(), end) == 0;
	}

	pid_t pid_;
	int to_;
	int from_;
	std::string seen_;
};

// A way to reach the program: a terminal echoes what is typed and ends each output line
// with CR LF, a pipe does neither. What follows the last answer is left to the next reader:
// from a pipe, all after it; from a terminal, the lines after its own.
// So of "1 abc 3 tail\nnext line\n" the next reader gets the line next_line.
struct channel {
	const char *name;
	session (*open)(const char *then);
	bool echoes;
	const char *line_end;
	const char *next_line;
};

void PrintTo(const channel &c, std::ostream *os)
{
	*os << c.name;
}

std::string channel_name(const testing::TestParamInfo<channel> &tested)
{
	return tested.param.name;
}

class dialogue : public testing::TestWithParam<channel> {
      protected:
	// What the channel shows of a line typed by the user.
	std::string echo(const std::string &typed) const
	{
		return GetParam().echoes ? typed + "\r\n" : "";
	}

	std::string line(const std::string &text) const
	{
		return text + GetParam().line_end;
	}
};

TEST_P(dialogue, answers_one_prompt_at_a_time)
{
	session s = GetParam().open(nullptr);
	ASSERT_TRUE(s.shows(menu));
	s.type("1\n");
	ASSERT_TRUE(s.shows(text_prompt));
	s.type("hello 3\n");
	ASSERT_TRUE(s.shows(line("khoor")));
	EXPECT_EQ(s.status(), 0);
	EXPECT_EQ(s.seen(), menu + echo("1") + text_prompt + echo("hello 3") + line("khoor"));
}

TEST_P(dialogue, takes_all_answers_on_one_line)
{
	session s = GetParam().open(nullptr);
	ASSERT_TRUE(s.shows(menu));
	s.type("2 Uryyb 13\n");
	ASSERT_TRUE(s.shows(line("Hello")));
	EXPECT_EQ(s.status(), 0);
	EXPECT_EQ(s.seen(), menu + echo("2 Uryyb 13") + text_prompt + line("Hello"));
}

TEST_P(dialogue, shows_the_version_screen_without_waiting_for_more)
{
	session s = GetParam().open(nullptr);
	ASSERT_TRUE(s.shows(menu));
	s.type("3\n");
	ASSERT_TRUE(s.shows(line("glyphrotator authors.")));
	EXPECT_EQ(s.status(), 0);
}

// An answer may arrive in pieces, with the program waiting in between.
TEST_P(dialogue, takes_an_answer_that_arrives_in_pieces)
{
	session s = GetParam().open(nullptr);
	ASSERT_TRUE(s.shows(menu));
	for (const char *piece : {"1 ab", "c 1", "2\n"}) {
		ASSERT_TRUE(s.waits_for_input());
		s.type(piece);
	}
	ASSERT_TRUE(s.shows(line("mno")));
	EXPECT_EQ(s.status(), 0);
	EXPECT_EQ(s.seen(), menu + echo("1 abc 12") + text_prompt + line("mno"));
}

TEST_P(dialogue, leaves_what_follows_to_the_next_reader)
{
	session s = GetParam().open("read -r next; echo \"[$next]\"");
	ASSERT_TRUE(s.shows(menu));
	s.type("1 abc 3 tail\nnext line\n");
	const std::string next = std::string("[") + GetParam().next_line + "]";
	ASSERT_TRUE(s.shows(line(next)));
	EXPECT_EQ(s.status(), 0);
	EXPECT_EQ(s.seen(), menu + echo("1 abc 3 tail") + echo("next line") + text_prompt +
				    line("def") + line(next));
}

// Once a person has ended the input at a terminal, the program asks for nothing more.
TEST(terminal, takes_the_end_of_input_as_final)
{
	session s = session::on_terminal(nullptr);
	ASSERT_TRUE(s.shows(menu));
	s.type("1\x04\x04");
	ASSERT_TRUE(s.shows("glyphrotator: the text is missing\r\n"));
	EXPECT_EQ(s.status(), 1);
	EXPECT_EQ(s.seen(), menu + "1" + text_prompt + "glyphrotator: the text is missing\r\n");
}

// A terminal that is not in canonical mode hands over all that has been typed, many lines
// perhaps: the program reads it a byte at a time and leaves the next line to the shell. The
// answers take an odd number of bytes, so that a reader of two bytes at a time would take
// the first of the next line too.
TEST(terminal, leaves_the_next_line_when_it_hands_over_more_than_one)
{
	session s = session::on_terminal_in_mode("read -r next; echo \"[$next]\"", false);
	ASSERT_TRUE(s.shows(menu));
	s.type("1 abcd 3\nnext line\n");
	ASSERT_TRUE(s.shows("[next line]\r\n"));
	EXPECT_EQ(s.status(), 0);
	EXPECT_EQ(s.seen(), menu + "1 abcd 3\r\nnext line\r\n" + text_prompt + "defg\r\n" +
				    "[next line]\r\n");
}

// A terminal that waits for nothing hands over nothing when nothing has been typed, and that
// is the end of input, as it is for any reader.
TEST(terminal, ends_the_input_when_it_waits_for_nothing)
{
	session s = session::on_terminal_in_mode(nullptr, false, 0);
	ASSERT_TRUE(s.shows("glyphrotator authors.\r\n"));
	EXPECT_EQ(s.status(), 0);
	EXPECT_EQ(s.seen().rfind(menu + "\r\nglyphrotator\r\n", 0), 0u);
}

INSTANTIATE_TEST_SUITE_P(session, dialogue,
			 testing::Values(channel{"pipe", session::over_pipes, false, "\n", "tail"},
					 channel{"terminal", session::on_terminal, true, "\r\n",
						 "next line"}),
			 channel_name);

} // namespace

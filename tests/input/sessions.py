#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Drives the real program the way a person does: each answer is sent only once its prompt
has been seen, over pipes and on a pseudo-terminal, and the program must end by itself while
its standard input is still open.

Usage: sessions.py [--emulator CMD] [--line-end lf|crlf] [--pipes-only] [--list | --check N]
                   PROGRAM

A terminal echoes what is typed and ends each output line with CR LF; a pipe does neither.
What follows the last answer is left to the next reader: from a pipe, all after the byte
that ended it; from a terminal, the lines after its own. --pipes-only leaves out the
terminal, for a program whose terminal is not one of this system's, as under Wine. All
sessions run unless --check names one by its number; --list prints the number and the title
of each, a line for each session, and runs nothing.
"""
import os
import signal
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
from harness import MENU, TEXT  # noqa: E402

THEN = 'read -r next; echo "[$next]"'


class Channel:
    """A way to reach the program, and what it shows of what is typed and written."""

    def __init__(self, name, open_session, echoes, line_end, next_line):
        self.name = name
        self.open = open_session
        self.echoes = echoes
        self.line_end = line_end
        # Of "1 abc 3 tail\nnext line\n", what the next reader gets.
        self.next_line = next_line

    def echo(self, typed):
        return typed + b'\r\n' if self.echoes else b''

    def line(self, text):
        return text + self.line_end


def answers_one_prompt_at_a_time(c, command):
    s = c.open(command)
    s.shows(MENU)
    s.type(b'1\n')
    s.shows(TEXT)
    s.type(b'hello 3\n')
    s.shows(c.line(b'khoor'))
    return s, 0, MENU + c.echo(b'1') + TEXT + c.echo(b'hello 3') + c.line(b'khoor')


def takes_all_answers_on_one_line(c, command):
    s = c.open(command)
    s.shows(MENU)
    s.type(b'2 Uryyb 13\n')
    s.shows(c.line(b'Hello'))
    return s, 0, MENU + c.echo(b'2 Uryyb 13') + TEXT + c.line(b'Hello')


def shows_the_version_screen_without_waiting_for_more(c, command):
    s = c.open(command)
    s.shows(MENU)
    s.type(b'3\n')
    s.shows(c.line(b'glyphrotator authors.'))
    return s, 0, None


def takes_an_answer_that_arrives_in_pieces(c, command):
    """An answer may arrive in pieces, with the program waiting in between."""
    s = c.open(command)
    s.shows(MENU)
    for piece in (b'1 ab', b'c 1', b'2\n'):
        s.waits_for_input()
        s.type(piece)
    s.shows(c.line(b'mno'))
    return s, 0, MENU + c.echo(b'1 abc 12') + TEXT + c.line(b'mno')


def leaves_what_follows_to_the_next_reader(c, command):
    s = c.open(command, THEN)
    s.shows(MENU)
    s.type(b'1 abc 3 tail\nnext line\n')
    # The next reader is the shell, whose line end on a pipe is LF whatever the program's.
    following = b'[' + c.next_line + b']' + (b'\r\n' if c.echoes else b'\n')
    s.shows(following)
    expected = MENU + c.echo(b'1 abc 3 tail') + TEXT + c.line(b'def') + following
    if c.echoes:
        # The terminal echoes the next line as it takes it in, and the program, woken by the
        # line before, may have written its prompt and its answer by then: the echo stands
        # where it came, after the first line's.
        start = len(MENU + c.echo(b'1 abc 3 tail'))
        at = s.seen.find(c.echo(b'next line'), start)
        at = at if at >= 0 else start
        expected = expected[:at] + c.echo(b'next line') + expected[at:]
    return s, 0, expected


def takes_the_end_of_input_as_final(command):
    """Once a person has ended the input at a terminal, the program asks for nothing more."""
    s = harness.Session.on_terminal(command)
    s.shows(MENU)
    s.type(b'1\x04\x04')
    s.shows(b'glyphrotator: the text is missing\r\n')
    return s, 1, MENU + b'1' + TEXT + b'glyphrotator: the text is missing\r\n'


def ends_by_an_interrupt_typed_at_the_menu(command):
    """Ctrl+C ends the program by SIGINT, as it ends any program at a terminal, with nothing
    more written, whatever it waits for: the shell reports the status 130."""
    s = harness.Session.on_terminal(command)
    s.shows(MENU)
    s.waits_for_input()
    s.type(b'\x03')
    return s, -signal.SIGINT, MENU


def ends_by_an_interrupt_typed_in_the_word(command):
    s = harness.Session.on_terminal(command)
    s.shows(MENU)
    s.type(b'1\n')
    s.shows(TEXT)
    s.type(b'hel')
    s.shows(b'hel')
    s.type(b'\x03')
    return s, -signal.SIGINT, MENU + b'1\r\n' + TEXT + b'hel'


def leaves_the_next_line_when_it_hands_over_more_than_one(command):
    """A terminal that is not in canonical mode hands over all that has been typed, many
    lines perhaps: the program reads it a byte at a time and leaves the next line to the
    shell. The answers take an odd number of bytes, so that a reader of two bytes at a time
    would take the first of the next line too."""
    s = harness.Session.on_terminal(command, THEN, canonical=False)
    s.shows(MENU)
    s.type(b'1 abcd 3\nnext line\n')
    s.shows(b'[next line]\r\n')
    return s, 0, (MENU + b'1 abcd 3\r\nnext line\r\n' + TEXT + b'defg\r\n' +
                  b'[next line]\r\n')


def ends_the_input_when_it_waits_for_nothing(command):
    """A terminal that waits for nothing hands over nothing when nothing has been typed, and
    that is the end of input, as it is for any reader."""
    s = harness.Session.on_terminal(command, canonical=False, minimum=0)
    s.shows(b'glyphrotator authors.\r\n')
    if not s.seen.startswith(MENU + b'\r\nglyphrotator\r\n'):
        raise AssertionError(f'the version screen does not follow the menu: {s.seen!r}')
    return s, 0, None


def played(session_of):
    """A check that plays a session and requires its status and, where it gives them, all
    the bytes that it showed."""
    def check():
        s, status, expected = session_of()
        try:
            got = s.status()
            problems = [] if got == status else [f'exit status {got}, not {status}']
            if expected is not None and s.seen != expected:
                problems.append(f'expected {expected!r}\n  got      {s.seen!r}')
            return problems
        finally:
            s.close()
    return check


def title(play):
    """The title of a session: what its function's name says, in words."""
    return play.__name__.replace('_', ' ')


def main():
    parser = harness.parser(__doc__, checks=True)
    parser.add_argument('--line-end', choices=('lf', 'crlf'), default='lf')
    parser.add_argument('--pipes-only', action='store_true')
    parser.add_argument('program')
    args = parser.parse_args()
    command = harness.command(args.emulator, args.program)
    line_end = b'\r\n' if args.line_end == 'crlf' else b'\n'

    channels = [Channel('pipe', harness.Session.over_pipes, False, line_end, b'tail')]
    if not args.pipes_only:
        channels.append(Channel('terminal', harness.Session.on_terminal, True, b'\r\n',
                                b'next line'))
    checks = [(f'{title(play)} over a {c.name}',
               played(lambda play=play, c=c: play(c, command)))
              for play in (answers_one_prompt_at_a_time, takes_all_answers_on_one_line,
                           shows_the_version_screen_without_waiting_for_more,
                           takes_an_answer_that_arrives_in_pieces,
                           leaves_what_follows_to_the_next_reader)
              for c in channels]
    if not args.pipes_only:
        checks += [(f'{title(play)} on a terminal', played(lambda play=play: play(command)))
                   for play in (takes_the_end_of_input_as_final, ends_by_an_interrupt_typed_at_the_menu,
                                ends_by_an_interrupt_typed_in_the_word,
                                leaves_the_next_line_when_it_hands_over_more_than_one,
                                ends_the_input_when_it_waits_for_nothing)]
    return harness.results(checks, chosen=args)


if __name__ == '__main__':
    sys.exit(main())

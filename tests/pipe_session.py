#!/usr/bin/env python3
"""Answers glyphrotator's prompts over pipes, each answer only once its prompt has been seen,
and requires the program to end by itself while its standard input is still open.

Usage: pipe_session.py [--emulator CMD] [--line-end lf|crlf] PROGRAM

This is the pipe session of session_test.cpp for programs that run through an emulator,
such as the Windows build under Wine.
"""
import argparse
import glob
import os
import selectors
import shlex
import subprocess
import sys
import time

MENU = b'option( 1: encrypt / 2: decrypt / 3: version ): '
TEXT = b'Text and Key(text key): '
WAIT = 30


class Session:
    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        self.seen = b''

    def shows(self, text):
        deadline = time.monotonic() + WAIT
        with selectors.DefaultSelector() as selector:
            selector.register(self.process.stdout, selectors.EVENT_READ)
            while not self.seen.endswith(text):
                left = deadline - time.monotonic()
                if left <= 0 or not selector.select(left):
                    raise AssertionError(f'waited for {text!r}, saw {self.seen!r}')
                block = os.read(self.process.stdout.fileno(), 512)
                if not block:
                    raise AssertionError(f'output ended before {text!r}, saw {self.seen!r}')
                self.seen += block

    def waits_for_input(self):
        """Waits until a thread of the program is blocked in a call on the pipe that feeds
        it, which it makes only once the pipe is empty: what is typed next cannot arrive
        together with what was typed before. Threads and descriptors are the emulator's,
        where there is one."""
        pipe = f'pipe:[{os.fstat(self.process.stdin.fileno()).st_ino}]'
        pid = self.process.pid
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            for call in glob.glob(f'/proc/{pid}/task/*/syscall'):
                try:
                    with open(call) as f:
                        fields = f.read().split()
                    if len(fields) > 1 and os.readlink(
                            f'/proc/{pid}/fd/{int(fields[1], 16)}') == pipe:
                        return
                except (OSError, ValueError):
                    pass
            time.sleep(0.001)
        raise AssertionError(f'the program never waited for its input, saw {self.seen!r}')

    def type(self, text):
        self.process.stdin.write(text)
        self.process.stdin.flush()

    def status(self):
        try:
            return self.process.wait(WAIT)
        except subprocess.TimeoutExpired:
            raise AssertionError('the program did not end with its input still open')

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()


def one_prompt_at_a_time(session, nl):
    session.shows(MENU)
    session.type(b'1\n')
    session.shows(TEXT)
    session.type(b'hello 3\n')
    session.shows(b'khoor' + nl)
    return MENU + TEXT + b'khoor' + nl


def all_answers_on_one_line(session, nl):
    session.shows(MENU)
    session.type(b'2 Khoor 3\n')
    session.shows(b'Hello' + nl)
    return MENU + TEXT + b'Hello' + nl


def answer_in_pieces(session, nl):
    session.shows(MENU)
    for piece in (b'1 ab', b'c 1', b'2\n'):
        session.waits_for_input()
        session.type(piece)
    session.shows(b'mno' + nl)
    return MENU + TEXT + b'mno' + nl


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--emulator', default='')
    parser.add_argument('--line-end', choices=('lf', 'crlf'), default='lf')
    parser.add_argument('program')
    args = parser.parse_args()
    command = shlex.split(args.emulator) + [args.program]
    nl = b'\r\n' if args.line_end == 'crlf' else b'\n'

    failed = 0
    sessions = (one_prompt_at_a_time, all_answers_on_one_line, answer_in_pieces)
    for number, play in enumerate(sessions, 1):
        session = Session(command)
        try:
            expected = play(session, nl)
            status = session.status()
            if session.seen != expected or status != 0:
                raise AssertionError(f'status {status}, output {session.seen!r}')
            print(f'ok {number} - {play.__name__}')
        except AssertionError as problem:
            failed += 1
            print(f'not ok {number} - {play.__name__}\n  {problem}')
        finally:
            session.close()
    print(f'{len(sessions) - failed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

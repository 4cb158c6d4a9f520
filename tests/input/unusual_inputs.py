#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Runs glyphrotator on inputs that the case table cannot make: a pipe of packets, a socket
of messages, a pipe or socket that another reader takes from while the program looks into
it, and input that is empty and does not wait. Compares the bytes exactly, and what is left
of the input, packet by packet.

Usage: unusual_inputs.py [--emulator CMD] [--strace PATH] [--reader linux|posix]
                         [--list | --check N] PROGRAM

Without strace, the checks with another reader are skipped: strace stops the program just
after its look into the input, so that the other reader takes from it at a known moment.
All checks run unless --check names one by its number; --list prints the number and the
title of each, a line for each check, and runs nothing.
"""
import os
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
from harness import CHANGED, MENU, SCREEN_START, TEXT, WAIT, channel, rest_of, run  # noqa: E402

SO_PEEK_OFF = 42


def empty(kind):
    """A pipe or a stream socket with nothing in it, which does not wait for input."""
    reader, writer = channel(kind)
    os.set_blocking(reader, False)
    return reader, writer


def packets_of_a_pipe(command):
    reader = harness.packets(b'1' + b' ' * 2999, b' ' * 2000 + b'abc 3\n' + b'x' * 994,
                             b'NEXT\n')
    got = run(command, reader) + (rest_of(reader),)
    os.close(reader)
    # The word stands 5,000 bytes in: across the packets, and past the first block.
    return got, (0, MENU + TEXT + b'def\n', b'', [b'\n' + b'x' * 994, b'NEXT\n'])


def run_on_messages(command, *parts):
    with harness.messages(*parts) as ours:
        return run(command, ours.fileno()) + (rest_of(ours.fileno()),)


def messages_of_a_socket(command):
    # The message that holds the last answer is taken whole.
    return (run_on_messages(command, b'1 abc', b' 3\nthe rest of the message', b'NEXT\n'),
            (0, MENU + TEXT + b'def\n', b'', [b'NEXT\n']))


def messages_are_one_stream(command):
    # The end of a message is no white space: the key goes on into the next message, and
    # what ends it there takes that message with it.
    return (run_on_messages(command, b'1 abc 3', b'5\nthe rest', b'NEXT\n'),
            (0, MENU + TEXT + b'jkl\n', b'', [b'NEXT\n']))


def an_empty_message(command):
    # A read that hands over nothing is the end of input.
    got = run_on_messages(command, b'', b'1 abc 3\n')
    status, out, err, left = got
    return ((status, out[:len(MENU + SCREEN_START)], err, left),
            (0, MENU + SCREEN_START, b'', [b'1 abc 3\n']))


def a_message_of(size):
    """A message of size bytes that answers all three questions, and one more after it."""
    return b'1 ' + b' ' * (size - 8) + b'abc 3\n', b'NEXT\n'


def a_message_as_long_as_the_block(command):
    return (run_on_messages(command, *a_message_of(4096)),
            (0, MENU + TEXT + b'def\n', b'', [b'NEXT\n']))


def a_message_too_long(command):
    return (run_on_messages(command, *a_message_of(4097)),
            (1, MENU, b'glyphrotator: cannot read standard input: Message too long\n',
             [b'NEXT\n']))


def a_socket_with_a_peek_offset(offset):
    """A stream socket whose peeks start at offset, as another program may have set it: its
    bytes are read one at a time, from the front."""
    def check(command):
        ours, theirs = socket.socketpair()
        with ours, theirs:
            ours.setsockopt(socket.SOL_SOCKET, SO_PEEK_OFF, offset)
            theirs.sendall(b'1 abc 3\nNEXT\n')
            theirs.shutdown(socket.SHUT_WR)
            got = run(command, ours.fileno()) + (rest_of(ours.fileno()),)
        return got, (0, MENU + TEXT + b'def\n', b'', [b'NEXT\n'])
    return check


def an_event_counter(command):
    """An eventfd takes a seek without moving, and hands over its count only whole, eight
    bytes at a time: the program, which reads what no kind names a byte at a time, refuses
    it at once, without waiting for more and without losing bytes to a seek that does
    nothing."""
    counter = os.eventfd(0)
    try:
        os.eventfd_write(counter, int.from_bytes(b'1 abc 3\n', 'little'))
        got = run(command, counter)
    finally:
        os.close(counter)
    return got + ([],), (1, MENU, b'glyphrotator: cannot read standard input: Invalid '
                          b'argument\n', [])


def empty_without_waiting(kind):
    def check(command):
        reader, writer = empty(kind)
        got = run(command, reader) + ([],)
        os.close(reader)
        os.close(writer)
        return got, (1, MENU, b'glyphrotator: cannot read standard input: Resource '
                     b'temporarily unavailable\n', [])
    return check


def another_reader(kind, look, when, data, takes, strace, expected):
    """The program is stopped just after a look into the input, the when-th call of look;
    another reader takes some bytes, and the program goes on: it must notice that what it
    takes, or the byte after it, is not what it saw."""
    def check(command):
        reader, writer = channel(kind)
        os.write(writer, data)
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, 'trace')
            traced = subprocess.Popen(
                [strace, '-qq', '-o', log, '-e', f'trace={look}',
                 '-e', f'inject={look}:signal=SIGSTOP:when={when}'] + command,
                stdin=reader, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            program = stopped(traced, log)
            taken = os.read(reader, takes)
            os.kill(program, signal.SIGCONT)
            out, err = traced.communicate(timeout=WAIT)
        os.close(writer)
        os.set_blocking(reader, False)
        left = os.read(reader, 100)
        os.close(reader)
        return (traced.returncode, out, err, [taken, left]), expected
    return check


def other_readers(strace, looks):
    """Another reader of a pipe or a socket: one that takes bytes that the program has seen,
    one that takes bytes just like them, so that only the byte after the program's last
    answer tells (the key that it saw ends there, but in what it takes a 2 follows), and one
    that takes bytes while the program writes its second prompt, after it has taken its menu
    answer: the bytes that the program then takes are not those it saw, even where it took
    the whole of what it saw and looks at no byte after it."""
    changed = CHANGED + b'it holds other bytes than it showed\n'
    checks = {}
    for kind, (look, after_menu) in looks.items():
        checks[f'another reader of the same {kind} is noticed'] = another_reader(
            kind, look, 1, b'1 aaa 1\n1 bbb 1\n', 3, strace,
            (1, MENU, changed, [b'1 a', b'a 1\n1 bbb 1\n']))
        checks[f'another reader that takes the same bytes from a {kind} is noticed'] = \
            another_reader(kind, look, after_menu, b'1 aaa 1\n aaa 12\n', 7, strace,
                           (1, MENU + TEXT, changed, [b' aaa 1\n', b'2\n']))
        # Bytes are known by their values alone: these the program cannot tell apart.
        checks[f'another reader that leaves the same bytes in a {kind} is not told apart'] = \
            another_reader(kind, look, 1, b'1 aaa 1\n1 aaa 1\n', 8, strace,
                           (0, MENU + TEXT + b'bbb\n', b'', [b'1 aaa 1\n', b'\n']))
        checks[f'another reader of a {kind} while the second prompt is written is noticed'] = \
            another_reader(kind, 'write', 2, b'2 Khoor 3\n1 abc 3\n', 7, strace,
                           (1, MENU + TEXT, changed, [b' Khoor ', b'3\n']))
        checks[f'another reader of a {kind} within a block used whole is noticed'] = \
            another_reader(kind, 'write', 2, b'1' + b' ' * 4093 + b'abcdef 3\n', 3, strace,
                           (1, MENU + TEXT, changed, [b'   ', b'f 3\n']))
    return checks


def stopped(traced, log):
    """Waits until strace reports its tracee stopped; returns the tracee's process ID."""
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        if os.path.exists(log):
            with open(log, encoding='utf-8', errors='replace') as trace:
                if 'stopped by SIGSTOP' in trace.read():
                    with open(f'/proc/{traced.pid}/task/{traced.pid}/children') as children:
                        return int(children.read().split()[0])
        if traced.poll() is not None:
            break
        time.sleep(0.005)
    traced.kill()
    raise AssertionError('the program never stopped after its look into the input')


def compared(check, command):
    """The problems of a check that gives what the program did and what it should have done."""
    def problems():
        got, expected = check(command)
        return [] if got == expected else [f'expected {expected!r}', f'got      {got!r}']
    return problems


def main():
    parser = harness.parser(__doc__, checks=True)
    parser.add_argument('--strace', help='the strace that stops the program for the other '
                        'reader; without it, those checks are skipped')
    parser.add_argument('--reader', choices=('linux', 'posix'), default='linux',
                        help="the program's reader of standard input")
    parser.add_argument('program')
    args = parser.parse_args()
    command = harness.command(args.emulator, args.program)

    checks = {
        'a pipe of packets loses no byte before the last answer': packets_of_a_pipe,
        'a socket of messages is read a whole message at a time': messages_of_a_socket,
        'the messages of a socket are one stream': messages_are_one_stream,
        'an empty message is the end of input': an_empty_message,
        'a message as long as the block of the program is read': a_message_as_long_as_the_block,
        'a message one byte longer is refused': a_message_too_long,
        'a socket with a peek offset is read from its front': a_socket_with_a_peek_offset(3),
        'a socket with a peek offset of 0 is read from its front': a_socket_with_a_peek_offset(0),
        'an event counter is refused, not read as a file': an_event_counter,
        'an empty pipe that does not wait is a failure': empty_without_waiting('pipe'),
        'an empty socket that does not wait is a failure': empty_without_waiting('socket'),
    }
    # The look at the byte after the menu answer is the second look into a pipe, and into a
    # socket it comes after the take of the answer. The checks are listed with strace or
    # without, so that each has the same number either way.
    readers = other_readers(args.strace, {'pipe': ('tee', 2), 'socket': ('recvfrom', 3)})
    checks.update(readers)
    skipped = {}
    if args.reader == 'posix':
        # What the portable reader cannot do, with POSIX's calls alone, is Linux's own.
        skipped.update({
            'a pipe of packets loses no byte before the last answer':
                'a pipe of packets is Linux\'s, and a read of a byte takes a whole packet',
            'a socket with a peek offset is read from its front': 'a peek offset is Linux\'s',
            'a socket with a peek offset of 0 is read from its front':
                'a peek offset is Linux\'s'})
        skipped.update({title: 'a pipe read a byte at a time is not looked into'
                        for title in checks if ' pipe' in title and 'reader' in title})
    if not args.strace:
        skipped.update({title: 'strace is not installed' for title in readers})
    return harness.results([(title, compared(check, command)) for title, check in checks.items()],
                           skipped=skipped, chosen=args)

if __name__ == '__main__':
    sys.exit(main())

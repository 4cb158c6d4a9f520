#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Runs glyphrotator on inputs that the case table cannot make: a pipe of packets, a socket
of messages, a socket of two writers, devices and descriptors of the kernel's that are no
terminal, and input that is empty and does not wait. Compares the bytes exactly, and what is
left of the input, packet by packet.

Usage: unusual_inputs.py [--emulator CMD] [--strace PATH] [--reader linux|posix]
                         [--list | --check N] PROGRAM

Without strace, the checks that stop the program or make a call fail are skipped. All checks
run unless --check names one by its number; --list prints the number and the title of each,
a line for each check, and runs nothing.
"""
import contextlib
import os
import re
import signal
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
from case_table import FSTATS  # noqa: E402
from harness import MENU, SCREEN_START, TEXT, WAIT, channel, rest_of, run  # noqa: E402

# The calls that open a file or take a lock on one; fcntl only with its commands of locks.
OPENS_AND_LOCKS = ('open', 'openat', 'openat2', 'creat', 'flock', 'fcntl')
FCNTL_LOCK = re.compile(r'fcntl(64)?\(\d+, F_(OFD_)?SETLKW?,')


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


def an_event_counter(command):
    """An eventfd is no kind of file, and hands over its count only whole, eight bytes at a
    time: the program reads it a byte at a time, as anything that is no file, terminal, pipe
    or socket, and the read says why it cannot be. It takes no seek for a file's."""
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


def stopped_run(strace, command, stdin, call, when, meanwhile):
    """Runs the program on stdin, stopped just after the when-th call of the name (as strace
    counts the calls of the run), runs meanwhile and lets the program go on; returns its
    exit status, output, error and what meanwhile returned."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, 'trace')
        traced = subprocess.Popen(
            [strace, '-qq', '-o', log, '-e', f'trace={call}',
             '-e', f'inject={call}:signal=SIGSTOP:when={when}'] + command,
            stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        program = stopped(traced, log)
        done = meanwhile()
        os.kill(program, signal.SIGCONT)
        out, err = traced.communicate(timeout=WAIT)
    return traced.returncode, out, err, done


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


def a_random_device(command):
    """/dev/urandom refuses the request for a terminal's settings with EINVAL, not ENOTTY: it
    is a character device that is no terminal all the same, and is read. Its bytes are random,
    so only that is compared: the program reads them, and no read fails."""
    with open('/dev/urandom', 'rb') as device:
        status, out, err = run(command, device.fileno())
    return ((status in (0, 1), out.startswith(MENU), b'cannot read' in err),
            (True, True, False))


def a_device_that_refuses_with(strace, error):
    """The null device, whose driver here refuses the request for a terminal's settings with
    the given error, as some drivers do: it is read as it is without the error."""
    def check(command):
        with open(os.devnull, 'rb') as device:
            clean = run(command, device.fileno())
        with open(os.devnull, 'rb') as device:
            faulted = run([strace, '-qq', '-o', os.devnull, '-e', 'trace=ioctl',
                           '-e', f'inject=ioctl:error={error}'] + command, device.fileno())
        return faulted, clean
    return check


def two_writers(strace, call, when):
    """A socket into which two programs have written, the one 1 ab and the other the rest. A
    socket whose reader asks who wrote its bytes (SO_PASSCRED) hands over no more than one
    writer's bytes to one call, where it asked while the bytes were written. It asks while
    the second writes, and the program reads the socket while it does not ask, until it is
    stopped just after the when-th call of the name, and the option is set again: from there
    on it looks at the bytes, or takes them, in two parts, which must give the same answer
    and leave the same rest."""
    def asks(ours, who):
        ours.setsockopt(socket.SOL_SOCKET, socket.SO_PASSCRED, who)

    def check(command):
        ours, theirs = socket.socketpair()
        with ours, theirs:
            theirs.sendall(b'1 ab')
            asks(ours, 1)
            writer = os.fork()
            if writer == 0:
                theirs.sendall(b'c 3\nNEXT\n')
                os._exit(0)
            os.waitpid(writer, 0)
            theirs.shutdown(socket.SHUT_WR)
            asks(ours, 0)
            status, out, err, _ = stopped_run(strace, command, ours.fileno(), call, when,
                                              lambda: asks(ours, 1))
            left = b''.join(rest_of(ours.fileno()))
        return (status, out, err, left), (0, MENU + TEXT + b'def\n', b'', b'\nNEXT\n')
    return check


def a_growing_file(strace):
    """A file shorter than the block that grows between the look at what standard input is and
    the first read: the program reads it as it stands then, and leaves it after the key."""
    def check(command):
        with tempfile.TemporaryFile() as f:
            f.write(b'1 abc 3')
            f.seek(0)

            def grow():
                with open(f'/proc/self/fd/{f.fileno()}', 'ab') as writer:
                    writer.write(b'\nNEXT\n')
            status, out, err, _ = stopped_run(strace, command, f.fileno(), 'write', 1, grow)
            left = f.read()
        return (status, out, err, left), (0, MENU + TEXT + b'def\n', b'', b'\nNEXT\n')
    return check


@contextlib.contextmanager
def typed_at_a_terminal(data):
    """A terminal in canonical mode at which data has been typed: its end for the program."""
    master, terminal = os.openpty()
    try:
        os.write(master, data)
        yield terminal
    finally:
        os.close(master)
        os.close(terminal)


def opens_and_locks_nothing(strace):
    """Once it has looked at what its standard input is, a run opens no file and takes no
    lock, from a file, a pipe, a stream socket or a terminal: the calls before that look are
    the loader's, which opens the C library."""
    def check(command):
        made = {}
        for kind in harness.KINDS + ('terminal',):
            with tempfile.TemporaryDirectory() as folder:
                log = os.path.join(folder, 'trace')
                traced = [strace, '-qq', '-o', log,
                          '-e', 'trace=' + ','.join(FSTATS + OPENS_AND_LOCKS)] + command
                if kind == 'terminal':
                    with typed_at_a_terminal(b'1 abc 3\n') as terminal:
                        run(traced, terminal)
                else:
                    harness.run_on(traced, kind, b'1 abc 3\n')
                with open(log, encoding='utf-8', errors='replace') as trace:
                    lines = trace.read().splitlines()
            first = next(at for at, line in enumerate(lines)
                         if line.startswith(tuple(f'{name}(0,' for name in FSTATS)))
            made[kind] = [line for line in lines[first + 1:]
                          if not line.startswith('fcntl') or FCNTL_LOCK.match(line)]
        return made, {kind: [] for kind in made}
    return check


def compared(check, command):
    """The problems of a check that gives what the program did and what it should have done."""
    def problems():
        got, expected = check(command)
        return [] if got == expected else [f'expected {expected!r}', f'got      {got!r}']
    return problems


def main():
    parser = harness.parser(__doc__, checks=True)
    parser.add_argument('--strace', help='the strace that stops the program or makes a call '
                        'fail; without it, those checks are skipped')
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
        'an event counter is read a byte at a time, and the read says why it cannot be':
            an_event_counter,
        'an empty pipe that does not wait is a failure': empty_without_waiting('pipe'),
        'an empty socket that does not wait is a failure': empty_without_waiting('socket'),
        'the random device is read, as a device that is no terminal': a_random_device,
    }
    # Those that stop the program: a socket is first looked into by recvfrom, after getsockopt
    # has told its type, and the menu answer is taken by the second recvfrom; a file is first
    # read after the menu prompt is written.
    traced = {
        'a file that grows before its first read is read as it stands then':
            a_growing_file(args.strace),
        'a run opens and locks nothing, from a file, a pipe, a socket or a terminal':
            opens_and_locks_nothing(args.strace),
        'a device that refuses a terminal\'s settings with EINVAL is read':
            a_device_that_refuses_with(args.strace, 'EINVAL'),
        'a look split between two writers of a socket gives the same answer':
            two_writers(args.strace, 'getsockopt', 1),
        'a take split between two writers of a socket gives the same answer':
            two_writers(args.strace, 'recvfrom', 2),
    }
    checks.update(traced)
    skipped = {}
    if args.reader == 'posix':
        skipped['a pipe of packets loses no byte before the last answer'] = \
            'a pipe read a byte at a time loses the rest of a packet'
    if not args.strace:
        skipped.update({title: 'strace is not installed' for title in traced})
    return harness.results([(title, compared(check, command)) for title, check in checks.items()],
                           skipped=skipped, chosen=args)


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
"""Runs glyphrotator on inputs that the case table cannot make: a pipe of packets, a socket
of messages, a pipe or socket that another reader takes from while the program looks into
it, and input that is empty and does not wait. Compares the bytes exactly, and what is left
of the input, packet by packet.

Usage: unusual_inputs.py [--emulator CMD] [--strace PATH] PROGRAM

Without strace, the checks with another reader are skipped: strace stops the program just
after its look into the input, so that the other reader takes from it at a known moment.
"""
import argparse
import os
import shlex
import signal
import socket
import subprocess
import sys
import tempfile
import time

MENU = b'option( 1: encrypt / 2: decrypt / 3: version ): '
TEXT = b'Text and Key(text key): '
WAIT = 60


def empty(kind):
    """A pipe or a stream socket with nothing in it, which does not wait for input."""
    if kind == 'pipe':
        reader, writer = os.pipe()
    else:
        reader, writer = (s.detach() for s in socket.socketpair())
    os.set_blocking(reader, False)
    return reader, writer


def run(command, stdin):
    done = subprocess.run(command, stdin=stdin, capture_output=True, timeout=WAIT)
    return done.returncode, done.stdout, done.stderr


def rest_of(fd):
    """What is left, packet by packet or message by message."""
    left = []
    while True:
        part = os.read(fd, 65536)
        if not part:
            return left
        left.append(part)


def packets_of_a_pipe(command):
    reader, writer = os.pipe2(os.O_DIRECT)
    for part in (b'1' + b' ' * 2999, b' ' * 2000 + b'abc 3\n' + b'x' * 994, b'NEXT\n'):
        os.write(writer, part)
    os.close(writer)
    got = run(command, reader) + (rest_of(reader),)
    os.close(reader)
    # The word stands 5,000 bytes in: across the packets, and past the first block.
    return got, (0, MENU + TEXT + b'def\n', b'', [b'\n' + b'x' * 994, b'NEXT\n'])


def messages_of_a_socket(command):
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    for part in (b'1 abc', b' 3\nthe rest of the message', b'NEXT\n'):
        theirs.send(part)
    theirs.close()
    got = run(command, ours.fileno()) + (rest_of(ours.fileno()),)
    ours.close()
    # The message that holds the last answer is taken whole.
    return got, (0, MENU + TEXT + b'def\n', b'', [b'NEXT\n'])


def a_message_too_long(command):
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    theirs.send(b'1 ' + b' ' * 5000 + b'abc 3\n')
    theirs.send(b'NEXT\n')
    theirs.close()
    got = run(command, ours.fileno()) + (rest_of(ours.fileno()),)
    ours.close()
    return got, (1, MENU, b'glyphrotator: cannot read standard input: Message too long\n',
                 [b'NEXT\n'])


def empty_without_waiting(kind):
    def check(command):
        reader, writer = empty(kind)
        got = run(command, reader) + ([],)
        os.close(reader)
        os.close(writer)
        return got, (1, MENU, b'glyphrotator: cannot read standard input: Resource '
                     b'temporarily unavailable\n', [])
    return check


def another_reader(kind, look, strace):
    """The program is stopped just after its first look into the input, another reader
    takes three bytes, and the program goes on: it must notice that what it takes is not
    what it saw."""
    def check(command):
        if kind == 'pipe':
            reader, writer = os.pipe()
        else:
            reader, writer = (s.detach() for s in socket.socketpair())
        os.write(writer, b'1 aaa 1\n1 bbb 1\n')
        with tempfile.TemporaryDirectory() as folder:
            log = os.path.join(folder, 'trace')
            traced = subprocess.Popen(
                [strace, '-qq', '-o', log, '-e', f'trace={look}',
                 '-e', f'inject={look}:signal=SIGSTOP:when=1'] + command,
                stdin=reader, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            program = stopped(traced, log)
            taken = os.read(reader, 3)
            os.kill(program, signal.SIGCONT)
            out, err = traced.communicate(timeout=WAIT)
        os.close(writer)
        os.set_blocking(reader, False)
        left = os.read(reader, 100)
        os.close(reader)
        # The program took one byte, the other reader's second, and nothing more.
        return (traced.returncode, out, err, [taken, left]), \
            (1, MENU, b'glyphrotator: standard input changed while it was read\n',
             [b'1 a', b'a 1\n1 bbb 1\n'])
    return check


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


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--emulator', default='', help='command that runs the program')
    parser.add_argument('--strace', help='the strace that stops the program for the other '
                        'reader; without it, those checks are skipped')
    parser.add_argument('program')
    args = parser.parse_args()
    command = shlex.split(args.emulator) + [args.program]

    checks = {
        'a pipe of packets loses no byte before the last answer': packets_of_a_pipe,
        'a socket of messages is read a whole message at a time': messages_of_a_socket,
        'a message too long for the program is refused': a_message_too_long,
        'an empty pipe that does not wait is a failure': empty_without_waiting('pipe'),
        'an empty socket that does not wait is a failure': empty_without_waiting('socket'),
    }
    if args.strace:
        checks['another reader of the same pipe is noticed'] = \
            another_reader('pipe', 'tee', args.strace)
        checks['another reader of the same socket is noticed'] = \
            another_reader('socket', 'recvfrom', args.strace)
    failed = 0
    for number, (title, check) in enumerate(checks.items(), 1):
        try:
            got, expected = check(command)
            problem = None if got == expected else f'expected {expected!r}\n  got      {got!r}'
        except (AssertionError, OSError, subprocess.TimeoutExpired) as error:
            problem = str(error)
        print(f"{'not ok' if problem else 'ok'} {number} - {title}")
        if problem:
            failed += 1
            print(f'  {problem}')
    skipped = 0 if args.strace else 2
    for number in range(len(checks) + 1, len(checks) + skipped + 1):
        print(f'ok {number} - another reader # skipped: strace is not installed')
    print(f'{len(checks) - failed} passed, {failed} failed, {skipped} skipped')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

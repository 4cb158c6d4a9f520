#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Runs glyphrotator on inputs that the case table cannot make: a pipe of packets, a socket
of messages, a file, pipe or socket that another reader takes from while the program reads
it, a socket of two writers, the master side of a pseudo-terminal, devices and descriptors
of the kernel's that are no terminal, and input that is empty and does not wait. Compares the
bytes exactly, and what is left of the input, packet by packet.

Usage: unusual_inputs.py [--emulator CMD] [--strace PATH] [--reader linux|posix]
                         [--list | --check N] PROGRAM

Without strace, the checks with another reader are skipped: strace stops the program just
after a call on its input, so that the other reader takes from it at a known moment.
All checks run unless --check names one by its number; --list prints the number and the
title of each, a line for each check, and runs nothing.
"""
import ctypes
import fcntl
import os
import random
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import time
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
from harness import CHANGED, MENU, SCREEN_START, TEXT, WAIT, channel, rest_of, run  # noqa: E402

SO_PEEK_OFF = 42
CHANGED_BYTES = CHANGED + b'it holds other bytes than it showed\n'
GONE = CHANGED + b'bytes that it showed are gone\n'
INVALID = b'glyphrotator: cannot read standard input: Invalid argument\n'
TWO_RUNS = ('two runs of the program on a pipe fed a few bytes at a time answer with no piece '
            'of a token')
# How long a run that must not wait may take.
AT_ONCE = 10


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


def left_in(fd):
    """All that waits in a pipe or a socket that the test still writes to."""
    os.set_blocking(fd, False)
    left = b''
    try:
        while part := os.read(fd, 65536):
            left += part
    except BlockingIOError:
        pass
    return left


def another_reader(kind, look, when, data, takes, strace, expected):
    """The program is stopped just after a call on the input, the when-th call of look;
    another reader takes some bytes, and the program goes on: it must notice that what it
    takes, or the byte after it, is not what it saw, and take nothing that it did not see."""
    def check(command):
        reader, writer = channel(kind)
        os.write(writer, data)
        status, out, err, taken = stopped_run(strace, command, reader, look, when,
                                              lambda: os.read(reader, takes))
        os.close(writer)
        left = left_in(reader)
        os.close(reader)
        return (status, out, err, [taken, left]), expected
    return check


def another_reader_then_more(kind, look, strace):
    """Another reader takes all that the program saw, just after its look, and more comes: the
    program must take none of what came, which another reader goes on to read. A take of
    the bytes that it used, made without looking first, would take the first of them; two
    runs of the program that read one input in turns would so cut a piece from each other's
    answers."""
    def check(command):
        reader, writer = channel(kind)
        os.write(writer, b'2 ab')

        def meanwhile():
            taken = os.read(reader, 4)
            os.write(writer, b'1 xyz 3\n')
            return taken
        status, out, err, taken = stopped_run(strace, command, reader, look, 1, meanwhile)
        os.close(writer)
        left = left_in(reader)
        os.close(reader)
        return (status, out, err, [taken, left]), (1, MENU, CHANGED_BYTES, [b'2 ab', b'1 xyz 3\n'])
    return check


def two_runs_of_a_pipe(strace):
    """Two runs of the program on one pipe: the first has taken all that it saw, a key that
    ends where its look ended, and is stopped before it looks for more; then the rest is
    written, a digit that goes on with that key, and the second run starts and would take it
    as its menu answer. It must wait until the first has seen it: the first takes the
    whole key, and the second then finds the bytes that it saw gone, and refuses."""
    def check(command):
        reader, writer = os.pipe()
        os.write(writer, b'1 abc 1')
        second = {}

        def meanwhile():
            os.write(writer, b'2\nNEXT\n')
            os.close(writer)
            second['run'] = subprocess.Popen(command, stdin=reader, stdout=subprocess.PIPE,
                                             stderr=subprocess.PIPE)
            try:
                second['run'].wait(2)
            except subprocess.TimeoutExpired:
                pass
        first = stopped_run(strace, command, reader, 'splice', 2, meanwhile)[:3]
        out, err = second['run'].communicate(timeout=WAIT)
        left = left_in(reader)
        os.close(reader)
        return ((first, (second['run'].returncode, out, err), left),
                ((0, MENU + TEXT + b'mno\n', b''), (1, MENU, CHANGED_BYTES), b'\nNEXT\n'))
    return check


def decrypted(word, key):
    return bytes((letter - ord('a') - key) % 26 + ord('a') for letter in word)


def one_pipe_trial(command, seed):
    """Two runs started on one pipe, into which records 2 WORD KEY are written 3 bytes at a
    time with pauses of up to 2 ms: the answers of those that answered, and the answers that
    each record's word gives with its key or a later record's, as two readers that take
    turns at the tokens may give."""
    chance = random.Random(seed)
    records = [(bytes(chance.choice(b'abcdefgh') for _ in range(chance.randint(1, 6))),
                chance.randint(1, 25)) for _ in range(12)]
    data = b''.join(b'2 %s %d\n' % record for record in records)
    reader, writer = os.pipe()
    runs = [subprocess.Popen(command, stdin=reader, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL) for _ in range(2)]
    os.close(reader)
    try:
        for at in range(0, len(data), 3):
            os.write(writer, data[at:at + 3])
            time.sleep(chance.random() * 0.002)
    except BrokenPipeError:
        pass
    os.close(writer)
    outputs = [(run.communicate(timeout=WAIT)[0], run.returncode) for run in runs]
    answers = [out[len(MENU + TEXT):-1] for out, status in outputs
               if status == 0 and out.startswith(MENU + TEXT)]
    possible = {decrypted(word, key) for at, (word, _) in enumerate(records)
                for _, key in records[at:]}
    return answers, possible


def runs_fed_a_few_bytes_at_a_time(command):
    """Many trials of two runs of the program on one pipe fed a few bytes at a time: a run
    may take a token from a later record than the other, but never a piece of one, which is
    what it would answer with had it taken the rest of a word or a key that the other had
    begun. Where the runs did not take turns, about one trial in 200 gave such an answer.
    The trials, which mostly wait, run sixteen at a time."""
    with ThreadPoolExecutor(16) as pool:
        trials = list(pool.map(lambda seed: one_pipe_trial(command, seed), range(1000)))
    pieces = [answer for answers, possible in trials for answer in answers
              if answer not in possible]
    return pieces, []


def call_on_input(strace, command, data, call, nth):
    """strace's count, among all the calls of the name in a run on data from a file, of the
    nth of them that is made on standard input."""
    on_input = [count for name, count, line in harness.trace(strace, command, 'file', data, [call])
                if line.startswith(f'{call}(0,')]
    if len(on_input) < nth:
        raise AssertionError(f'the run makes only {len(on_input)} {call} calls on its input')
    return on_input[nth - 1]


def another_reader_of_a_file(strace, call, takes, taken, rest):
    """A file of answers longer than the block, which another reader of the same open file
    reads from while the program is stopped just after the first call of the name on it: a
    read moves the offset that the program shares with it. Where that lies between the
    program's read and its seek back, the bytes that the program would take next are not
    those after the ones it used; the program refuses, and leaves the offset where the other
    reader left it."""
    data = b'1 Hello 3\n' + b''.join(b'1 abc%04d 1\n' % i for i in range(600))

    def check(command):
        when = call_on_input(strace, command, data, call, 1)
        with tempfile.TemporaryFile() as f:
            f.write(data)
            f.seek(0)
            status, out, err, other = stopped_run(strace, command, f.fileno(), call, when,
                                                  lambda: os.read(f.fileno(), takes))
            left = f.read()
        return (status, out, err, [other, left]), (1, MENU, CHANGED_BYTES,
                                                   [data[taken:taken + takes], data[rest:]])
    return check


def other_readers(strace, looks):
    """Another reader of a pipe or a socket: one that takes bytes that the program has seen,
    one that takes bytes just like them, so that only the byte after the program's last
    answer tells (the key that it saw ends there, but in what it takes a 2 follows), and one
    that takes bytes while the program writes its second prompt, after it has taken its menu
    answer: the bytes that the program then takes are not those it saw, even where it took
    the whole of what it saw and looks at no byte after it. The program looks before it takes,
    and so takes none of the bytes that it did not see: they are all left."""
    checks = {}
    for kind, (look, after_menu) in looks.items():
        checks[f'another reader of the same {kind} is noticed'] = another_reader(
            kind, look, 1, b'1 aaa 1\n1 bbb 1\n', 3, strace,
            (1, MENU, CHANGED_BYTES, [b'1 a', b'aa 1\n1 bbb 1\n']))
        checks[f'another reader that takes the same bytes from a {kind} is noticed'] = \
            another_reader(kind, after_menu[0], after_menu[1], b'1 aaa 1\n aaa 12\n', 7, strace,
                           (1, MENU + TEXT, CHANGED_BYTES, [b' aaa 1\n', b' aaa 12\n']))
        # Bytes are known by their values alone: these the program cannot tell apart.
        checks[f'another reader that leaves the same bytes in a {kind} is not told apart'] = \
            another_reader(kind, look, 1, b'1 aaa 1\n1 aaa 1\n', 8, strace,
                           (0, MENU + TEXT + b'bbb\n', b'', [b'1 aaa 1\n', b'\n']))
        checks[f'another reader of a {kind} while the second prompt is written is noticed'] = \
            another_reader(kind, 'write', 2, b'2 Khoor 3\n1 abc 3\n', 7, strace,
                           (1, MENU + TEXT, CHANGED_BYTES, [b' Khoor ', b'3\n1 abc 3\n']))
        checks[f'another reader of a {kind} within a block used whole is noticed'] = \
            another_reader(kind, 'write', 2, b'1' + b' ' * 4093 + b'abcdef 3\n', 3, strace,
                           (1, MENU + TEXT, CHANGED_BYTES,
                            [b'   ', b' ' * 4090 + b'abcdef 3\n']))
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


def a_pipe_of_packets_refused(command):
    """The portable reader reads a pipe a byte at a time, and a read of a byte takes the whole
    packet that holds it: it refuses the pipe as soon as a read has taken more than its byte,
    and leaves the packets after that one."""
    reader = harness.packets(b'1 Hello 3\n', b'2 abc 1\n')
    got = run(command, reader) + (rest_of(reader),)
    os.close(reader)
    return got, (1, MENU, INVALID, [b'2 abc 1\n'])


def a_terminal_master(command):
    """The master side of a pseudo-terminal reports the settings of its terminal, canonical
    here, but hands over all that waits in it: it is read a byte at a time, and what follows
    the byte that ended the last answer stays. The terminal turns each line end into CR LF."""
    master, terminal = os.openpty()
    try:
        os.write(terminal, b'1 Hello 3\n2 abc 1\n')
        waits = b'1 Hello 3\r\n2 abc 1\r\n'
        deadline = time.monotonic() + WAIT
        while waiting_in(master) < len(waits) and time.monotonic() < deadline:
            time.sleep(0.005)
        got = run(command, master)
        left = left_in(master)
    finally:
        os.close(master)
        os.close(terminal)
    return got + (left,), (0, MENU + TEXT + b'Khoor\n', b'', b'\n2 abc 1\r\n')


def waiting_in(fd):
    return int.from_bytes(fcntl.ioctl(fd, termios.FIONREAD, b'\0' * 4), sys.byteorder)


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


def a_watch_with_no_event(command):
    """An inotify descriptor with no event yet hands over nothing, and a read of it would
    wait for one, then fail: it is refused at once."""
    libc = ctypes.CDLL(None, use_errno=True)
    watch = libc.inotify_init1(0)
    if watch < 0:
        raise OSError(ctypes.get_errno(), 'inotify_init1')
    try:
        done = subprocess.run(command, stdin=watch, capture_output=True, timeout=AT_ONCE)
    finally:
        os.close(watch)
    return (done.returncode, done.stdout, done.stderr), (1, MENU, INVALID)


def nothing_to_hand_over(strace, nth):
    """The portable reader asks poll whether a socket has its bytes before each look at them
    and each take: where poll finds nothing, another reader has taken all that the program
    saw, and the program refuses rather than wait. The nth poll of the run finds nothing here:
    the first comes before the look that precedes the take of the menu answer, the second
    before the take itself."""
    def check(command):
        faulted = harness.injecting(strace, 'poll', nth, 'retval=0', command)
        return (harness.run_on(faulted, 'socket', b'1 abc 3\n'),
                (1, MENU, GONE, b'1 abc 3\n'))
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
        'a pipe of packets is refused where it is read a byte at a time':
            a_pipe_of_packets_refused,
        'the master side of a pseudo-terminal is read a byte at a time': a_terminal_master,
        'the random device is read, as a device that is no terminal': a_random_device,
        'an inotify descriptor with no event is refused at once': a_watch_with_no_event,
        TWO_RUNS: runs_fed_a_few_bytes_at_a_time,
    }
    # The checks are listed with strace or without, so that each has the same number either
    # way. Those that stop the program: the menu answer is taken by the first splice from a
    # pipe, and the byte after it looked at by the third recvfrom from a socket; the look of
    # a socket just before the take of the key is its second recvmsg.
    readers = other_readers(args.strace, {'pipe': ('tee', ('splice', 1)),
                                          'socket': ('recvfrom', ('recvfrom', 3))})
    for kind, look in (('pipe', 'tee'), ('socket', 'recvfrom')):
        readers[f'another reader that takes all that the program saw in a {kind}, before more '
                'comes, is left what came'] = another_reader_then_more(kind, look, args.strace)
    readers.update({
        'another reader of a pipe that is a run of the program takes no piece of a word':
            two_runs_of_a_pipe(args.strace),
        'another reader of the same file between a read and the seek back is noticed':
            another_reader_of_a_file(args.strace, 'read', 20, 4096, 4116),
        'another reader of the same file before the first read is noticed':
            another_reader_of_a_file(args.strace, 'lseek', 20, 0, 4116),
        'a device that refuses a terminal\'s settings with EINVAL is read':
            a_device_that_refuses_with(args.strace, 'EINVAL'),
        'a socket that finds nothing before a look is an input that changed':
            nothing_to_hand_over(args.strace, 1),
        'a socket that finds nothing before a take is an input that changed':
            nothing_to_hand_over(args.strace, 2),
        'a look split between two writers of a socket gives the same answer':
            two_writers(args.strace, 'recvfrom', 3),
        'a take split between two writers of a socket gives the same answer':
            two_writers(args.strace, 'recvmsg', 2),
    })
    checks.update(readers)
    skipped = {}
    polls = ('a socket that finds nothing before a look is an input that changed',
             'a socket that finds nothing before a take is an input that changed')
    if args.reader == 'posix':
        # What the portable reader cannot do, with POSIX's calls alone, is Linux's own.
        skipped.update({
            'a pipe of packets loses no byte before the last answer':
                'a pipe of packets is Linux\'s, and a read of a byte takes a whole packet'})
        skipped.update({title: 'a pipe read a byte at a time is not looked into'
                        for title in checks if ' pipe' in title and 'reader' in title})
        skipped[TWO_RUNS] = 'the portable reader holds no pipe apart from other runs'
    else:
        skipped.update({
            'a pipe of packets is refused where it is read a byte at a time':
                'Linux\'s reader looks into a pipe of packets'})
        skipped.update({title: 'Linux\'s reader asks poll nothing' for title in polls})
    if not args.strace:
        skipped.update({title: 'strace is not installed' for title in readers})
    return harness.results([(title, compared(check, command)) for title, check in checks.items()],
                           skipped=skipped, chosen=args)

if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Runs glyphrotator on the cases of a case table and compares its bytes exactly: standard
output, standard error, the exit status, and what is left of the input.

Usage: run_cases.py [--emulator CMD] [--line-end lf|crlf] [--system NAME] [--strace PATH]
                    [--reader linux|posix|windows] [--version X.Y.Z] [--list | --check N]
                    TABLE PROGRAM

The table's form is told in tests/lib/case_table.py. Every case runs unless --check names
one by its number; --list prints the number and the title of each, a line for each case, with
the reason where it is skipped, and runs nothing. The program's line end is LF unless
--line-end crlf is given; the expected output is then written with CR LF, and the input is
sent as it stands. A case that is not for this system, or that needs strace where there is
none, is skipped: where it is the only case run, the exit status is 77.
"""
import contextlib
import ctypes
import errno
import fcntl
import os
import re
import struct
import subprocess
import sys
import tempfile
import termios
import threading

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
from case_table import FSTATS, TableError, read_table  # noqa: E402

PAGE = 4096
SPLICE_F_NONBLOCK = 2
LIBC = ctypes.CDLL(None, use_errno=True)
LIBC.tee.argtypes = (ctypes.c_int, ctypes.c_int, ctypes.c_size_t, ctypes.c_uint)
LIBC.tee.restype = ctypes.c_ssize_t


@contextlib.contextmanager
def fixed_input(path):
    if path == 'closed':
        yield None, None
        return
    # os.open, since a folder is a fine standard input that cannot be read.
    fd = os.open(path, os.O_RDONLY)
    try:
        yield fd, None
    finally:
        os.close(fd)


def contents(f):
    f.seek(0)
    return f.read()


def pipe_holds(reader):
    """All that a pipe holds, copied with tee, which leaves it in the pipe: a read would make
    room for the write that the program waits in, which could then go in before the reader
    has gone."""
    copy, into = os.pipe()
    try:
        # An empty pipe gives EAGAIN, as the call does not wait.
        if (LIBC.tee(reader, into, 1 << 20, SPLICE_F_NONBLOCK) < 0
                and ctypes.get_errno() != errno.EAGAIN):
            raise OSError(ctypes.get_errno(), os.strerror(ctypes.get_errno()))
    finally:
        os.close(into)
    with open(copy, 'rb') as copied:
        return copied.read()


def close_when_full(reader, size, stop, held):
    """Closes the reader once the pipe holds size bytes, or when told to stop, and keeps in
    held all that the pipe held as it closed."""
    while not stop.wait(0.001):
        holds = struct.unpack('i', fcntl.ioctl(reader, termios.FIONREAD, b'\0' * 4))[0]
        if holds >= size:
            break
    held.append(pipe_holds(reader))
    os.close(reader)


@contextlib.contextmanager
def closing_reader(takes):
    """A pipe whose reader takes takes bytes and then closes it. The pipe is made one page
    large and filled but for those bytes, so that the program waits in its next write until
    the reader has gone. What the program wrote is what the pipe held after the filling."""
    reader, writer = os.pipe()
    size = fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, PAGE)
    filling = size - takes
    os.write(writer, b'.' * filling)
    stop = threading.Event()
    held = []
    closer = threading.Thread(target=close_when_full, args=(reader, size, stop, held))
    closer.start()

    def written():
        stop.set()
        closer.join()
        return held[0][filling:]
    try:
        with open(writer, 'wb') as w:
            yield w, written
    finally:
        stop.set()
        closer.join()


@contextlib.contextmanager
def output(where):
    """Standard output and what was written to it: a file of the driver's own, a named
    device, a pipe that nobody reads, or one whose reader goes away. Nothing reaches a pipe
    that nobody reads, nor a device such as /dev/full, so nothing was written there."""
    closes = re.fullmatch(r'closes after (\d+)', where or '')
    if where == 'closed':
        reader, writer = os.pipe()
        os.close(reader)
        with open(writer, 'wb') as w:
            yield w, lambda: b''
    elif closes:
        with closing_reader(int(closes.group(1))) as stream:
            yield stream
    elif where:
        with open(where, 'wb') as w:
            yield w, lambda: b''
    else:
        with tempfile.TemporaryFile() as f:
            yield f, lambda: contents(f)


def standard_call(line):
    return re.match(r'(\d+ )?\w+\([012],', line)


def fault_command(strace, command, fault_spec, stdin_bytes, environment):
    """Finds the strace count of the call that the fault names, from a trace of an
    unfaulted run, and returns the command that injects the fault into it."""
    kind, call, nth, how = fault_spec
    names = FSTATS if call == 'fstat' else (call,)
    calls = harness.trace(strace, command, kind, stdin_bytes, names, env=environment)
    standard = [(name, count) for name, count, line in calls if standard_call(line)]
    if len(standard) < nth:
        raise TableError(f'the run makes only {len(standard)} {call} calls on a standard stream')
    name, count = standard[nth - 1]
    return harness.injecting(strace, name, count, how, command)


def run(case, command, stdin, bytewise, line_end, environment, strace):
    """Runs the case once with the given kind of input; returns what differs."""
    expected_out = case['out'].replace(b'\n', line_end)
    expected_err = case['err'].replace(b'\n', line_end)
    if case['stdin']:
        source = fixed_input(case['stdin'])
        expected_rest = None
    else:
        source = harness.given(stdin, case['in'], int(case['offset'] or 0))
        expected_rest = case['rest']
        if bytewise:
            expected_rest = case.get('byte-rest', expected_rest[1:])
    command = command + case['args']
    if case.get('fault'):
        # A program built with AddressSanitizer cannot look for leaks under strace.
        environment = dict(environment, ASAN_OPTIONS='detect_leaks=0')
        command = fault_command(strace, command, case['fault'], case['in'], environment)
    statuses = []
    with contextlib.ExitStack() as streams:
        fd, rest = streams.enter_context(source)
        out, written = streams.enter_context(output(case['stdout']))
        err = streams.enter_context(tempfile.TemporaryFile())
        for _ in case['status']:
            given = {'stdin': fd} if fd is not None else {'preexec_fn': lambda: os.close(0)}
            done = subprocess.run(command, stdout=out, stderr=err, env=environment,
                                  timeout=harness.WAIT, **given)
            statuses.append(done.returncode)
        left = rest() if rest else None
        got_out = written()
        got_err = contents(err)
    problems = []
    for what, want, have in (('standard output', expected_out, got_out),
                             ('standard error', expected_err, got_err),
                             (f'rest of the input from a {stdin}', expected_rest, left)):
        if want != have:
            problems.append(f'  {what}:\n    expected {want!r}\n    got      {have!r}')
    if statuses != case['status']:
        problems.append(f"  exit status: expected {case['status']}, got {statuses}")
    return problems


def kinds_of_input(case, reader):
    """The kinds of input a case runs from, each with whether the program reads it a byte at
    a time, as it reads a pipe where it cannot look into it: on Windows, and with the
    portable reader. Windows has no socket to give as standard input."""
    if case['stdin']:
        return [(case['stdin'], False)]
    kinds = list(harness.KINDS)
    if case.get('fault'):
        kinds = [case['fault'][0]]
    elif case['offset']:
        kinds = ['file']
    if reader == 'windows' and 'socket' in kinds:
        kinds.remove('socket')
    return [(kind, kind == 'pipe' and reader != 'linux') for kind in kinds]


def skipped_because(case, args):
    """Why the case does not run here, or None where it does. A fault is injected on Linux
    alone, and one in a look into a pipe or a take from it only where the reader makes
    them."""
    wanted = case['system'] or ('Linux' if case.get('fault') else None)
    if wanted and wanted != args.system:
        return f'for {wanted} only'
    if case.get('fault') and not args.strace:
        return 'strace is not installed'
    if case.get('fault') and case['fault'][1] in ('tee', 'splice') and args.reader != 'linux':
        return 'for a reader that looks into a pipe only'
    return None


def main():
    parser = harness.parser(__doc__, checks=True)
    parser.add_argument('--line-end', choices=('lf', 'crlf'), default='lf')
    parser.add_argument('--system', default='', help='the system the program is built for')
    parser.add_argument('--strace', help='the strace that injects faults; without it, the cases '
                        'with a fault are skipped')
    parser.add_argument('--version', default='', help='the version that the screen names')
    parser.add_argument('--reader', choices=('linux', 'posix', 'windows'),
                        help="the program's reader of standard input: by default, the "
                        "system's own")
    parser.add_argument('table')
    parser.add_argument('program')
    args = parser.parse_args()

    try:
        cases = read_table(args.table, args.version, args.system)
    except (OSError, TableError, ValueError) as error:
        print(f'run_cases: {error}', file=sys.stderr)
        return 2
    if not cases:
        print(f'run_cases: {args.table} holds no case', file=sys.stderr)
        return 2
    if not args.reader:
        args.reader = 'windows' if args.system == 'Windows' else 'linux'
    if args.list:
        for number, case in enumerate(cases, 1):
            print(harness.listed(number, case['title'], skipped_because(case, args)))
        return 0
    numbered = list(enumerate(cases, 1))
    if args.check is not None:
        if not 1 <= args.check <= len(cases):
            print(f'run_cases: {args.table} has no case {args.check}', file=sys.stderr)
            return 2
        numbered = [numbered[args.check - 1]]

    command = harness.command(args.emulator, args.program)
    line_end = b'\r\n' if args.line_end == 'crlf' else b'\n'
    environment = dict(os.environ)
    failed = skipped = 0
    for number, case in numbered:
        reason = skipped_because(case, args)
        if reason:
            skipped += 1
            print(f"ok {number} - {case['title']} # skipped: {reason}")
            continue
        problems = []
        for stdin, bytewise in kinds_of_input(case, args.reader):
            try:
                problems += run(case, command, stdin, bytewise, line_end, environment,
                                args.strace)
            except (TableError, subprocess.TimeoutExpired) as error:
                problems.append(f'  from a {stdin}: {error}')
        print(f"{'not ok' if problems else 'ok'} {number} - {case['title']}")
        if problems:
            failed += 1
            print(f"  ({case['where']})")
            print('\n'.join(problems))
    print(f'{len(numbered) - failed - skipped} passed, {failed} failed, {skipped} skipped')
    if failed:
        return 1
    return harness.SKIPPED if skipped == len(numbered) and args.check is not None else 0


if __name__ == '__main__':
    sys.exit(main())

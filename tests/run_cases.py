#!/usr/bin/env python3
"""Runs glyphrotator on each case of a case table and compares its bytes exactly.

Usage: run_cases.py [--emulator CMD] [--line-end lf|crlf] [--system NAME] [--strace PATH]
                    [--define NAME=TEXT]... TABLE PROGRAM

The table is text. '#' starts a comment line. 'NAME = VALUE' names a value for later use.
'case "title"' starts a case, followed by the lines
    in VALUE         the bytes of standard input
    out VALUE        the expected standard output
    err VALUE        the expected standard error
    status S...      the expected exit status, a number or a signal such as SIGPIPE; with
                     several, the program runs once for each, one run after the other on
                     the same input and output, and out and err hold what all of them wrote
    rest VALUE       what is left of the input after the runs. The case runs with its
                     input from a file, from a pipe and, on Linux, from a socket
    byte-rest VALUE  optional: what is left when the program reads the input a byte at a
                     time, as it reads a pipe on Windows. It cannot take back the byte that
                     ended its last answer, so by default this is the rest without its first
                     byte; the line is needed where that does not hold, as when the program
                     read nothing at all
    stdout PATH      optional: standard output goes to PATH (such as /dev/full), not a
                     file of the driver's; 'stdout closed' makes it a pipe that nobody
                     reads, and 'stdout closes after N' one whose reader takes N bytes and
                     then closes it, while the program waits to write more
    stdin PATH       optional: standard input comes from PATH, and in, rest and byte-rest
                     are left out; 'stdin closed' runs the program without one
    offset N         optional: the input is a file whose first N bytes are a hole, opened
                     at offset N, where in begins; the case runs from a file alone
    fault FROM CALL N HOW
                     optional: with the input from FROM (file, pipe or socket), strace makes
                     the Nth CALL (read, write, lseek, newfstatat, tee, splice or recvfrom)
                     on a standard stream fail or fall short, as HOW (error=ENAME or
                     retval=N) says; the case then runs on Linux only, from FROM alone
    system NAME      optional: the case runs only where --system NAME is given
A VALUE is a run of parts: "text" with the escapes \\n \\r \\t \\\\ \\" \\xHH, a NAME, or
N*"text" and N*NAME for N repeats. The program's line end is LF unless --line-end crlf is
given; the expected output is then written with CR LF, and the input is sent as it stands.
"""
import argparse
import contextlib
import fcntl
import os
import re
import shlex
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading

TOKEN = re.compile(r'\s*(?:(\d+)\s*\*\s*)?(?:"((?:[^"\\]|\\.)*)"|([A-Za-z_][A-Za-z0-9_]*))')
ESCAPE = re.compile(r'\\(x[0-9a-fA-F]{2}|.)')
SIMPLE = {'n': b'\n', 'r': b'\r', 't': b'\t', '\\': b'\\', '"': b'"'}
VALUES = ('in', 'out', 'err', 'rest', 'byte-rest')
KINDS = ('file', 'pipe', 'socket')
WORDS = ('stdout', 'stdin', 'system', 'offset')
CALLS = ('read', 'write', 'lseek', 'newfstatat', 'tee', 'splice', 'recvfrom')
WAIT = 60
PAGE = 4096


class TableError(Exception):
    pass


def unescape(text, where):
    out = bytearray()
    pos = 0
    for m in ESCAPE.finditer(text):
        out += text[pos:m.start()].encode('utf-8')
        code = m.group(1)
        if code[0] == 'x' and len(code) == 3:
            out.append(int(code[1:], 16))
        elif code in SIMPLE:
            out += SIMPLE[code]
        else:
            raise TableError(f'{where}: unknown escape \\{code}')
        pos = m.end()
    return bytes(out + text[pos:].encode('utf-8'))


def value(text, names, where):
    out = b''
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        m = TOKEN.match(text, pos)
        if not m or m.end() == pos:
            raise TableError(f'{where}: cannot read {text[pos:]!r}')
        count, string, name = m.groups()
        if string is not None:
            part = unescape(string, where)
        elif name in names:
            part = names[name]
        else:
            raise TableError(f'{where}: {name} is not defined')
        out += part * (int(count) if count else 1)
        pos = m.end()
    return out


def exit_status(word, where):
    """A number is an exit status; a signal name, death by that signal, as Python shows it."""
    if word.isdigit():
        return int(word)
    if word.startswith('SIG') and hasattr(signal, word):
        return -getattr(signal, word)
    raise TableError(f'{where}: {word!r} is no exit status')


def fault(rest, where):
    parts = rest.split()
    if (len(parts) != 4 or parts[0] not in KINDS or parts[1] not in CALLS
            or not parts[2].isdigit() or not re.fullmatch(r'error=E[A-Z]+|retval=\d+', parts[3])):
        raise TableError(f'{where}: a fault is FROM CALL N error=ENAME or FROM CALL N retval=N')
    return parts[0], parts[1], int(parts[2]), parts[3]


def check_case(case):
    where = case['where']
    missing = {'in', 'out', 'err', 'status'} - case.keys()
    if case['stdin']:
        missing = {'out', 'err', 'status'} - case.keys()
        if case.keys() & {'in', 'rest', 'byte-rest', 'fault'}:
            raise TableError(f'{where}: a case with stdin has no in, rest or fault')
    else:
        missing |= {'rest'} - case.keys()
    if missing:
        raise TableError(f"{where}: the case lacks {', '.join(sorted(missing))}")
    if case['offset'] is not None and not case['offset'].isdigit():
        raise TableError(f"{where}: an offset is a number of bytes, not {case['offset']!r}")


def read_table(path, names):
    cases = []
    with open(path, encoding='utf-8') as table:
        for number, line in enumerate(table, 1):
            where = f'{path}:{number}'
            stripped = line.strip()
            if not stripped or stripped.startswith('#'):
                continue
            word, _, rest = stripped.partition(' ')
            rest = rest.strip()
            if word == 'case':
                cases.append({'title': value(rest, {}, where).decode('utf-8', 'replace'),
                              'where': where, 'stdout': None, 'stdin': None, 'system': None,
                              'offset': None})
            elif rest.startswith('= '):
                names[word] = value(rest[2:], names, where)
            elif not cases:
                raise TableError(f'{where}: {word} before the first case')
            elif word in VALUES:
                cases[-1][word] = value(rest, names, where)
            elif word == 'status':
                cases[-1][word] = [exit_status(w, where) for w in rest.split()]
            elif word == 'fault':
                cases[-1][word] = fault(rest, where)
            elif word in WORDS:
                cases[-1][word] = rest
            else:
                raise TableError(f'{where}: unknown line {word!r}')
    for case in cases:
        check_case(case)
    return cases


@contextlib.contextmanager
def file_input(data, offset=0):
    """Standard input from a file, at the offset where data begins after a hole; yields its
    descriptor and what is left of it afterwards."""
    with tempfile.TemporaryFile() as f:
        f.seek(offset)
        f.write(data)
        f.seek(offset)
        yield f.fileno(), lambda: f.read()


@contextlib.contextmanager
def stream_input(data, kind):
    """Standard input from a pipe or a socket that a thread fills and closes, so that input
    of any size fits; yields the program's end and what is left in it afterwards."""
    if kind == 'pipe':
        ours, theirs = os.pipe()
        program_end, writer = open(ours, 'rb'), open(theirs, 'wb')
        finish = writer.close
    else:
        program_side, writer_side = socket.socketpair()
        program_end, writer = program_side.makefile('rb'), writer_side.makefile('wb')
        program_side.close()

        def finish():
            writer.close()
            writer_side.shutdown(socket.SHUT_WR)
            writer_side.close()

    def fill():
        try:
            writer.write(data)
            writer.flush()
        except BrokenPipeError:
            pass
        finish()
    filler = threading.Thread(target=fill)
    filler.start()
    with program_end:
        try:
            yield program_end.fileno(), program_end.read
        finally:
            program_end.read()
            filler.join()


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


def close_when_full(reader, size, stop):
    """Closes the reader once the pipe holds size bytes, or when told to stop."""
    while not stop.wait(0.001):
        held = struct.unpack('i', fcntl.ioctl(reader, termios.FIONREAD, b'\0' * 4))[0]
        if held >= size:
            break
    os.close(reader)


@contextlib.contextmanager
def closing_reader(takes):
    """A pipe whose reader takes takes bytes and then closes it. The pipe is made one page
    large and filled but for those bytes, so that the program waits in its next write until
    the reader has gone."""
    reader, writer = os.pipe()
    size = fcntl.fcntl(writer, fcntl.F_SETPIPE_SZ, PAGE)
    os.write(writer, b'.' * (size - takes))
    stop = threading.Event()
    closer = threading.Thread(target=close_when_full, args=(reader, size, stop))
    closer.start()
    try:
        with open(writer, 'wb') as w:
            yield w, lambda: b''
    finally:
        stop.set()
        closer.join()


@contextlib.contextmanager
def output(where):
    """Standard output and what was written to it: a file of the driver's own, a named
    file, a pipe that nobody reads, or one whose reader goes away."""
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
    return re.match(rf"(\d+ )?({'|'.join(CALLS)})\([012],", line)


def input_from(kind, data, offset=0):
    return file_input(data, offset) if kind == 'file' else stream_input(data, kind)


def fault_command(strace, command, fault_spec, stdin_bytes, environment):
    """Finds the strace count of the call that the fault names, from a trace of an
    unfaulted run, and returns the command that injects the fault into it."""
    kind, call, nth, how = fault_spec
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, 'trace')
        with input_from(kind, stdin_bytes) as (fd, _):
            subprocess.run([strace, '-qq', '-e', f'trace={call}', '-o', log] + command,
                           stdin=fd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                           env=environment, timeout=WAIT)
        with open(log, encoding='utf-8', errors='replace') as trace:
            calls = [line for line in trace if re.match(rf'(\d+ )?{call}\(', line)]
    standard = [i for i, line in enumerate(calls, 1) if standard_call(line)]
    if len(standard) < nth:
        raise TableError(f'the run makes only {len(standard)} {call} calls on a standard stream')
    return [strace, '-qq', '-o', '/dev/null', '-e', f'trace={call}',
            '-e', f'inject={call}:{how}:when={standard[nth - 1]}'] + command


def run(case, command, stdin, bytewise, line_end, environment, strace):
    """Runs the case once with the given kind of input; returns what differs."""
    expected_out = case['out'].replace(b'\n', line_end)
    expected_err = case['err'].replace(b'\n', line_end)
    if case['stdin']:
        source = fixed_input(case['stdin'])
        expected_rest = None
    else:
        source = input_from(stdin, case['in'], int(case['offset'] or 0))
        expected_rest = case['rest'] if 'rest' in case else None
        if bytewise:
            expected_rest = case.get('byte-rest', (expected_rest or b'')[1:])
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
                                  timeout=WAIT, **given)
            statuses.append(done.returncode)
        left = rest() if rest else None
        got_out = written()
        got_err = contents(err)
    if case['stdout']:
        expected_out = b''
    problems = []
    for what, want, have in (('standard output', expected_out, got_out),
                             ('standard error', expected_err, got_err),
                             (f'rest of the input from a {stdin}', expected_rest, left)):
        if want != have:
            problems.append(f'  {what}:\n    expected {want!r}\n    got      {have!r}')
    if statuses != case['status']:
        problems.append(f"  exit status: expected {case['status']}, got {statuses}")
    return problems


def kinds_of_input(case, system):
    """The kinds of input a case runs from, each with whether the program reads it a byte at
    a time, as it reads a pipe on Windows, where it cannot look into a pipe."""
    if case['stdin']:
        return [(case['stdin'], False)]
    kinds = ['file', 'pipe', 'socket']
    if case.get('fault'):
        kinds = [case['fault'][0]]
    elif case['offset']:
        kinds = ['file']
    if system != 'Linux' and 'socket' in kinds:
        kinds.remove('socket')
    return [(kind, kind == 'pipe' and system == 'Windows') for kind in kinds]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--emulator', default='', help='command that runs the program')
    parser.add_argument('--line-end', choices=('lf', 'crlf'), default='lf')
    parser.add_argument('--system', default='', help='the system the program is built for')
    parser.add_argument('--strace', help='the strace that injects faults; without it, the cases '
                        'with a fault are skipped')
    parser.add_argument('--define', action='append', default=[], metavar='NAME=TEXT')
    parser.add_argument('table')
    parser.add_argument('program')
    args = parser.parse_args()

    names = {}
    for definition in args.define:
        name, _, text = definition.partition('=')
        names[name] = text.encode('utf-8')
    try:
        cases = read_table(args.table, names)
    except (OSError, TableError, ValueError) as error:
        print(f'run_cases: {error}', file=sys.stderr)
        return 2
    if not cases:
        print(f'run_cases: {args.table} holds no case', file=sys.stderr)
        return 2

    command = shlex.split(args.emulator) + [args.program]
    line_end = b'\r\n' if args.line_end == 'crlf' else b'\n'
    environment = dict(os.environ)
    failed = skipped = 0
    for number, case in enumerate(cases, 1):
        wanted = case['system'] or ('Linux' if case.get('fault') else None)
        if wanted and wanted != args.system:
            skipped += 1
            print(f"ok {number} - {case['title']} # skipped: for {wanted} only")
            continue
        if case.get('fault') and not args.strace:
            skipped += 1
            print(f"ok {number} - {case['title']} # skipped: strace is not installed")
            continue
        problems = []
        for stdin, bytewise in kinds_of_input(case, args.system):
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
    print(f'{len(cases) - failed - skipped} passed, {failed} failed, {skipped} skipped')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

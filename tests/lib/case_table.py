# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Reads glyphrotator's case table, tests/dialogue/dialogue.cases: what the program reads
and writes, byte for byte, for each input.

The table is text. '#' starts a comment line. 'NAME = VALUE' names a value for later use;
the program's texts MENU, TEXT, SCREEN, ERRORCODE and USAGE are named already, as harness.py holds
them. 'case "title"' starts a case, followed by the lines
    in VALUE         the bytes of standard input
    out VALUE        the expected standard output
    err VALUE        optional: the expected standard error; by default, nothing
    status S...      optional: the expected exit status, a number or a signal such as
                     SIGPIPE, 0 by default; with several, the program runs once for each,
                     one run after the other on the same input and output, and out and err
                     hold what all of them wrote
    rest VALUE       what is left of the input after the runs. The case runs with its
                     input from a file, from a pipe and, on Linux, from a socket
    byte-rest VALUE  optional: what is left when the program reads the input a byte at a
                     time, as it reads a pipe on Windows. It cannot take back the byte that
                     ended its last answer, so by default this is the rest without its first
                     byte; the line is needed where that does not hold, as when the program
                     read nothing at all
    stdout PATH      optional: standard output goes to PATH, a device that keeps nothing
                     of what it is given (such as /dev/full), not a file of the driver's;
                     'stdout closed' makes it a pipe that nobody reads, and 'stdout closes
                     after N' one whose reader takes N bytes and then closes it, while the
                     program waits to write more. out is compared with what was written all
                     the same: the bytes that the reader took before it closed, and nothing
                     for a device or a pipe that nobody reads
    stdin PATH       optional: standard input comes from PATH, and in, rest and byte-rest
                     are left out; 'stdin closed' runs the program without one
    offset N         optional: the input is a file whose first N bytes are a hole, opened
                     at offset N, where in begins; the case runs from a file alone
    fault FROM CALL N HOW
                     optional: with the input from FROM (file, pipe or socket), strace makes
                     the Nth CALL (read, write, lseek, fstat, tee, splice or recvfrom) on a
                     standard stream fail or fall short, as HOW (error=ENAME or retval=N)
                     says; the case then runs on Linux only, from FROM alone. fstat stands for
                     the call with which the C library finds out what a file is, whichever
                     of FSTATS it is on the system
    system NAME      optional: the case runs only where the program is built for NAME
    args VALUE...    optional: the program's arguments, a VALUE each; by default none
A VALUE is a run of parts: "text" with the escapes \\n \\r \\t \\\\ \\" \\xHH, a NAME, or
N*"text" and N*NAME for N repeats.
"""
import re
import signal

import harness

TOKEN = re.compile(r'\s*(?:(\d+)\s*\*\s*)?(?:"((?:[^"\\]|\\.)*)"|([A-Za-z_][A-Za-z0-9_]*))')
# One VALUE among those of an args line: its parts stand together, with no blank between.
ARGUMENT = re.compile(r'\s*(?:(?:\d+\s*\*\s*)?(?:"(?:[^"\\]|\\.)*"|[A-Za-z_][A-Za-z0-9_]*))+')
ESCAPE = re.compile(r'\\(x[0-9a-fA-F]{2}|.)')
SIMPLE = {'n': b'\n', 'r': b'\r', 't': b'\t', '\\': b'\\', '"': b'"'}
VALUES = ('in', 'out', 'err', 'rest', 'byte-rest')
WORDS = ('stdout', 'stdin', 'system', 'offset')
CALLS = ('read', 'write', 'lseek', 'fstat', 'tee', 'splice', 'recvfrom')
# The calls with which the C library finds out what a file is, on one system or another.
FSTATS = ('newfstatat', 'statx', 'fstat', 'fstat64')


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


def pieces(pattern, text, where, what=''):
    """The matches of pattern that make up text, one after the other."""
    pos = 0
    text = text.rstrip()
    while pos < len(text):
        m = pattern.match(text, pos)
        if not m or m.end() == pos:
            raise TableError(f'{where}: cannot read {what}{text[pos:]!r}')
        yield m
        pos = m.end()


def value(text, names, where):
    out = b''
    for m in pieces(TOKEN, text, where):
        count, string, name = m.groups()
        if string is not None:
            part = unescape(string, where)
        elif name in names:
            part = names[name]
        else:
            raise TableError(f'{where}: {name} is not defined')
        out += part * (int(count) if count else 1)
    return out


def arguments(text, names, where):
    """Each VALUE of an args line, an argument of its own."""
    return [value(m.group(0), names, where)
            for m in pieces(ARGUMENT, text, where, 'the argument ')]


def exit_status(word, where):
    """A number is an exit status; a signal name, death by that signal, as Python shows it."""
    if word.isdigit():
        return int(word)
    if word.startswith('SIG') and hasattr(signal, word):
        return -getattr(signal, word)
    raise TableError(f'{where}: {word!r} is no exit status')


def fault(rest, where):
    parts = rest.split()
    if (len(parts) != 4 or parts[0] not in harness.KINDS or parts[1] not in CALLS
            or not parts[2].isdigit() or not re.fullmatch(r'error=E[A-Z]+|retval=\d+', parts[3])):
        raise TableError(f'{where}: a fault is FROM CALL N error=ENAME or FROM CALL N retval=N')
    return parts[0], parts[1], int(parts[2]), parts[3]


def check_case(case):
    """Fills in what a case leaves to the defaults, and stops at what it lacks."""
    where = case['where']
    case.setdefault('err', b'')
    case.setdefault('status', [0])
    missing = {'in', 'out'} - case.keys()
    if case['stdin']:
        missing = {'out'} - case.keys()
        if case.keys() & {'in', 'rest', 'byte-rest', 'fault'}:
            raise TableError(f'{where}: a case with stdin has no in, rest or fault')
    else:
        missing |= {'rest'} - case.keys()
    if missing:
        raise TableError(f"{where}: the case lacks {', '.join(sorted(missing))}")
    if case['offset'] is not None and not case['offset'].isdigit():
        raise TableError(f"{where}: an offset is a number of bytes, not {case['offset']!r}")


def read_table(path, version, system=''):
    """The cases of the table at path, each a dictionary of its lines, in order, with the
    program's texts of the given version and of the system that it is built for."""
    names = harness.texts(version, system)
    names['VERSION'] = version.encode()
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
                              'offset': None, 'args': []})
            elif rest.startswith('= '):
                names[word] = value(rest[2:], names, where)
            elif not cases:
                raise TableError(f'{where}: {word} before the first case')
            elif word in VALUES:
                cases[-1][word] = value(rest, names, where)
            elif word == 'status':
                cases[-1][word] = [exit_status(w, where) for w in rest.split()]
            elif word == 'args':
                cases[-1][word] = arguments(rest, names, where)
            elif word == 'fault':
                cases[-1][word] = fault(rest, where)
            elif word in WORDS:
                cases[-1][word] = rest
            else:
                raise TableError(f'{where}: unknown line {word!r}')
    for case in cases:
        check_case(case)
    titles = [case['title'] for case in cases]
    for title in titles:
        if titles.count(title) > 1:
            raise TableError(f'{path}: two cases have the title "{title}"')
    return cases

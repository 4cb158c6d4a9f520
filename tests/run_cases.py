#!/usr/bin/env python3
"""Runs glyphrotator on each case of a case table and compares its bytes exactly.

Usage: run_cases.py [--emulator CMD] [--line-end lf|crlf] [--system NAME] [--define NAME=TEXT]...
                    TABLE PROGRAM

The table is text. '#' starts a comment line. 'NAME = VALUE' names a value for later use.
'case "title"' starts a case, followed by the lines
    in VALUE        the bytes sent to standard input, which is then closed
    out VALUE       the expected standard output
    err VALUE       the expected standard error
    status N        the expected exit status
    stdout PATH     optional: standard output goes to PATH (such as /dev/full), not a pipe
    stdin PATH      optional: standard input comes from PATH, and in is empty
    system NAME     optional: the case runs only where --system NAME is given
A VALUE is a run of parts: "text" with the escapes \\n \\r \\t \\\\ \\" \\xHH, a NAME, or
N*"text" and N*NAME for N repeats. The program's line end is LF unless --line-end crlf is
given; the expected output is then written with CR LF, and the input is sent as it stands.
"""
import argparse
import contextlib
import os
import re
import shlex
import subprocess
import sys

TOKEN = re.compile(r'\s*(?:(\d+)\s*\*\s*)?(?:"((?:[^"\\]|\\.)*)"|([A-Za-z_][A-Za-z0-9_]*))')
ESCAPE = re.compile(r'\\(x[0-9a-fA-F]{2}|.)')
SIMPLE = {'n': b'\n', 'r': b'\r', 't': b'\t', '\\': b'\\', '"': b'"'}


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
                              'where': where, 'stdout': None, 'stdin': None, 'system': None})
            elif rest.startswith('= '):
                names[word] = value(rest[2:], names, where)
            elif not cases:
                raise TableError(f'{where}: {word} before the first case')
            elif word in ('in', 'out', 'err'):
                cases[-1][word] = value(rest, names, where)
            elif word == 'status':
                cases[-1][word] = int(rest)
            elif word in ('stdout', 'stdin', 'system'):
                cases[-1][word] = rest
            else:
                raise TableError(f'{where}: unknown line {word!r}')
    for case in cases:
        missing = {'in', 'out', 'err', 'status'} - case.keys()
        if missing:
            raise TableError(f"{case['where']}: the case lacks {', '.join(sorted(missing))}")
    return cases


def run(case, command, line_end):
    expected_out = case['out'].replace(b'\n', line_end)
    expected_err = case['err'].replace(b'\n', line_end)
    with contextlib.ExitStack() as files:
        given = {'input': case['in']}
        if case['stdin']:
            # os.open, since a folder is a fine standard input that cannot be read.
            fd = os.open(case['stdin'], os.O_RDONLY)
            files.callback(os.close, fd)
            given = {'stdin': fd}
        if case['stdout']:
            given['stdout'] = files.enter_context(open(case['stdout'], 'wb'))
            expected_out = b''
        else:
            given['stdout'] = subprocess.PIPE
        got = subprocess.run(command, stderr=subprocess.PIPE, timeout=60, **given)
        got.stdout = got.stdout or b''
    problems = []
    for what, want, have in (('standard output', expected_out, got.stdout),
                             ('standard error', expected_err, got.stderr)):
        if want != have:
            problems.append(f'  {what}:\n    expected {want!r}\n    got      {have!r}')
    if got.returncode != case['status']:
        problems.append(f"  exit status: expected {case['status']}, got {got.returncode}")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--emulator', default='', help='command that runs the program')
    parser.add_argument('--line-end', choices=('lf', 'crlf'), default='lf')
    parser.add_argument('--system', default='', help='the system the program is built for')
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
    failed = skipped = 0
    for number, case in enumerate(cases, 1):
        if case['system'] and case['system'] != args.system:
            skipped += 1
            print(f"ok {number} - {case['title']} # skipped: for {case['system']} only")
            continue
        problems = run(case, command, line_end)
        print(f"{'not ok' if problems else 'ok'} {number} - {case['title']}")
        if problems:
            failed += 1
            print(f"  ({case['where']})")
            print('\n'.join(problems))
    print(f'{len(cases) - failed - skipped} passed, {failed} failed, {skipped} skipped')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks that glyphrotator writes in whole pieces: one write call for each prompt and one
for the result line, so an encrypt run makes three, not one for each character; and one for
the line that refuses an argument, however long the argument that Linux can pass.

Usage: write_calls.py [--emulator CMD] STRACE PROGRAM
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402

WORD = b'z' * 254
# Linux passes no argument longer than 131,072 bytes with its NUL.
LONGEST_ARGUMENT = 131_071


def traced(args, arguments=(), standard_input=b''):
    """A run of the program under strace, and its write calls, which are printed for the
    log, each cut to 200 characters."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, 'trace')
        run = subprocess.run([args.strace, '-f', '-qq', '-e', 'trace=write', '-o', log]
                             + harness.command(args.emulator, args.program) + list(arguments),
                             input=standard_input, capture_output=True, timeout=harness.WAIT)
        with open(log, encoding='utf-8', errors='replace') as trace:
            writes = [line for line in trace if 'write(' in line]
    print(''.join(line[:200].rstrip('\n') + '\n' for line in writes), end='')
    return run, writes


def writes_in_three(args):
    """An encrypt run gives its whole answer in three write calls, one for each prompt and
    one for the result line."""
    run, writes = traced(args, standard_input=b'1 ' + WORD + b' 1\n')
    expected = harness.MENU + harness.TEXT + b'a' * 254 + b'\n'
    if run.returncode != 0 or run.stdout != expected or run.stderr:
        return [f'the traced run went wrong: status {run.returncode}, stderr {run.stderr!r}']
    if len(writes) != 3:
        return [f'{len(writes)} write calls, where two prompts and a result line need 3']
    return []


def refuses_in_one(args, length):
    """The refusal of an argument of length control bytes, each of which takes four bytes
    quoted, is one write call."""
    run, writes = traced(args, [b'\x01' * length])
    expected = (b'glyphrotator: unexpected argument "' + b'\\001' * length +
                b'": glyphrotator --help tells how to run it\n')
    if run.returncode != 2 or run.stdout or run.stderr != expected:
        return [f'the traced run went wrong: status {run.returncode}, '
                f'{len(run.stderr)} bytes on stderr']
    if len(writes) != 1:
        return [f'{len(writes)} write calls, where the line that refuses the argument needs 1']
    return []


def main():
    parser = harness.parser(__doc__)
    parser.add_argument('strace')
    parser.add_argument('program')
    args = parser.parse_args()
    return harness.results([
        ('an encrypt run writes each prompt and the result line in one call',
         lambda: writes_in_three(args)),
        ('an argument of 6,000 bytes is refused in one call', lambda: refuses_in_one(args, 6000)),
        ('the longest argument that Linux passes is refused in one call',
         lambda: refuses_in_one(args, LONGEST_ARGUMENT))])

if __name__ == '__main__':
    sys.exit(main())

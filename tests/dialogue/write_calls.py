#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks that glyphrotator writes in whole pieces: one write call for each prompt and one
for the result line, so an encrypt run makes three, not one for each character.

Usage: write_calls.py [--emulator CMD] STRACE PROGRAM
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402

WORD = b'z' * 254


def writes_in_three(args):
    """An encrypt run under strace gives its whole answer in three write calls, one for each
    prompt and one for the result line; the calls are printed for the log."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, 'trace')
        run = subprocess.run([args.strace, '-f', '-qq', '-e', 'trace=write', '-o', log]
                             + harness.command(args.emulator, args.program),
                             input=b'1 ' + WORD + b' 1\n', capture_output=True,
                             timeout=harness.WAIT)
        with open(log, encoding='utf-8', errors='replace') as trace:
            writes = [line for line in trace if 'write(' in line]
    expected = harness.MENU + harness.TEXT + b'a' * 254 + b'\n'
    if run.returncode != 0 or run.stdout != expected or run.stderr:
        return [f'the traced run went wrong: status {run.returncode}, stderr {run.stderr!r}']
    print(''.join(writes), end='')
    if len(writes) != 3:
        return [f'{len(writes)} write calls, where two prompts and a result line need 3']
    return []


def main():
    parser = harness.parser(__doc__)
    parser.add_argument('strace')
    parser.add_argument('program')
    args = parser.parse_args()
    return harness.results([('an encrypt run writes each prompt and the result line in one '
                             'call', lambda: writes_in_three(args))])


if __name__ == '__main__':
    sys.exit(main())

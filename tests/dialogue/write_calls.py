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


def main():
    parser = harness.parser(__doc__)
    parser.add_argument('strace')
    parser.add_argument('program')
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, 'trace')
        run = subprocess.run([args.strace, '-f', '-qq', '-e', 'trace=write', '-o', log]
                             + harness.command(args.emulator, args.program),
                             input=b'1 ' + WORD + b' 1\n', capture_output=True, timeout=60)
        with open(log, encoding='utf-8', errors='replace') as trace:
            writes = [line for line in trace if 'write(' in line]
    expected = harness.MENU + harness.TEXT + b'a' * 254 + b'\n'
    if run.returncode != 0 or run.stdout != expected or run.stderr:
        print(f'the traced run went wrong: status {run.returncode}, stderr {run.stderr!r}')
        print('0 passed, 1 failed')
        return 1
    print(''.join(writes), end='')
    if len(writes) != 3:
        print(f'{len(writes)} write calls, where two prompts and a result line need 3')
        print('0 passed, 1 failed')
        return 1
    print('1 passed, 0 failed')
    return 0


if __name__ == '__main__':
    sys.exit(main())

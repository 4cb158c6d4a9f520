#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks what the manual page says of glyphrotator | head -c 5 on Linux: the run ends by
SIGPIPE, status 141 in the shell, where the program writes after head has gone, as when it
waits for an answer that comes later; with the answers piped in at once the whole output fits
in the pipe, the program has ended before head reads, and the status is 0.

Usage: pipe_status.py [--emulator CMD] PROGRAM
"""
import functools
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
from harness import MENU, WAIT  # noqa: E402


def answers_at_once(command):
    """The answers are all there when the program starts: it writes its prompts and the
    result into the pipe, which holds them all, and ends before head has read a byte."""
    program = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE)
    program.stdin.write(b'1 abc 3\n')
    program.stdin.close()
    status = program.wait(timeout=WAIT)
    head = subprocess.run(['head', '-c', '5'], stdin=program.stdout, capture_output=True,
                          timeout=WAIT)
    program.stdout.close()
    problems = []
    if head.stdout != MENU[:5]:
        problems.append(f'head wrote {head.stdout!r}')
    if status != 0:
        problems.append(f'the program ended with {status}, not 0')
    return problems


def in_the_shell(command):
    """The shell gives a run ended by SIGPIPE the status 141: the answers are typed, as it
    were, once head has gone and the reading side has closed the pipe."""
    with tempfile.TemporaryDirectory() as folder:
        gone = shlex.quote(os.path.join(folder, 'gone'))
        line = (f'{{ until [ -e {gone} ]; do sleep 0.05; done; echo 1 abc 3; }} | '
                f'{shlex.join(command)} | '
                f'{{ head -c 5 >/dev/null; exec 0<&-; touch {gone}; }}; '
                'echo "${PIPESTATUS[1]}"')
        run = subprocess.run(['bash', '-c', line], capture_output=True, text=True,
                             timeout=WAIT)
    return [] if run.stdout.strip() == '141' else [f'the shell says {run.stdout.strip()!r}']


def main():
    parser = harness.parser(__doc__)
    parser.add_argument('program')
    args = parser.parse_args()
    command = harness.command(args.emulator, args.program)
    checks = {'with the answers piped in at once, the output fits the pipe and the status is 0':
              answers_at_once}
    if shutil.which('bash'):
        checks['in the shell, the run that head left has the status 141'] = in_the_shell
    return harness.results([(title, functools.partial(check, command))
                            for title, check in checks.items()], (ValueError,))

if __name__ == '__main__':
    sys.exit(main())

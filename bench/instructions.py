#!/usr/bin/env python3
"""Counts the instructions of one glyphrotator encrypt run and sets them against two others.

Usage: instructions.py PROGRAM

Each program runs under valgrind's callgrind on the same 254-letter word, once with its
standard input from a file and once from a pipe: glyphrotator encrypting it with key 7, an
empty C main (compiled here with gcc -O2, linked dynamically) and tr a-z h-za-g, which makes
the same shift. glyphrotator reads a file in blocks and puts its offset back; it reads a
pipe through a copy that it makes with tee, and takes from the pipe what it used.

Callgrind counts instructions, not time, so the figures do not depend on what else the
machine is doing. The environment is the same for all and holds only LANG=C.UTF-8, the
locale a Debian user has: the counts repeat from run to run, and tr pays for its locale as
it does for a person (in the C locale it costs about half as much; glyphrotator and the
empty main do not read the locale).
"""
import contextlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

WORD = (b'abcdefghijklmnopqrstuvwxyz' * 10)[:254]
ENVIRONMENT = {'LANG': 'C.UTF-8'}
SOURCES = ('file', 'pipe')
# The most that glyphrotator may cost, as a share of each other program, by source of input.
GOALS = {'empty C main': {'file': 1.10, 'pipe': 1.12},
         'tr a-z h-za-g': {'file': 0.50, 'pipe': 0.50}}


def instructions(command, stdin, source, folder):
    """Callgrind's count for one run of command, with stdin given from a file or a pipe."""
    with contextlib.ExitStack() as files:
        given = {'input': stdin}
        if source == 'file':
            path = os.path.join(folder, 'input')
            with open(path, 'wb') as f:
                f.write(stdin)
            given = {'stdin': files.enter_context(open(path, 'rb'))}
        run = subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null']
                             + command, env=ENVIRONMENT, capture_output=True, check=True,
                             **given)
    found = re.search(rb'Collected : (\d+)', run.stderr)
    if not found:
        sys.exit('instructions: callgrind gave no count for ' + ' '.join(command))
    return int(found.group(1))


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip().split('\n\n')[1])
    for tool in ('valgrind', 'gcc', 'tr'):
        if not shutil.which(tool):
            sys.exit(f'instructions: {tool} is needed and is not on PATH')
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as folder:
        empty = os.path.join(folder, 'empty')
        subprocess.run(['gcc', '-O2', '-x', 'c', '-o', empty, '-'],
                       input=b'int main(void) { return 0; }\n', check=True)
        runs = {'glyphrotator': ([program], b'1 ' + WORD + b' 7\n'),
                'empty C main': ([empty], b''),
                'tr a-z h-za-g': ([shutil.which('tr'), 'a-z', 'h-za-g'], WORD)}
        counts = {name: {source: instructions(command, stdin, source, folder)
                         for source in SOURCES}
                  for name, (command, stdin) in runs.items()}

    print(f'instructions of one encrypt run of a {len(WORD)}-letter word (callgrind, LANG=C.UTF-8)')
    print(f'  {"":<16}{"from a file":>14}{"from a pipe":>14}')
    for name, count in counts.items():
        print(f'  {name:<16}' + ''.join(f'{count[s]:>14,}' for s in SOURCES))
    met = True
    for name, goals in GOALS.items():
        cells = []
        for source in SOURCES:
            ratio = counts['glyphrotator'][source] / counts[name][source]
            met = met and ratio <= goals[source]
            cells.append(f'{ratio:.3f} (goal {goals[source]:.2f})')
        print(f'  glyphrotator / {name:<14}' + ''.join(f'{c:>20}' for c in cells))
    print('goals met' if met else 'goals NOT met')


if __name__ == '__main__':
    main()

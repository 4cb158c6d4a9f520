#!/usr/bin/env python3
"""Counts the instructions of one glyphrotator encrypt run and sets them against two others.

Usage: instructions.py PROGRAM

Each program runs once under valgrind's callgrind on the same 254-letter word: glyphrotator
encrypting it with key 7, an empty C main (compiled here with gcc -O2, linked dynamically)
and tr a-z h-za-g, which makes the same shift. Callgrind counts instructions, not time, so
the figures do not depend on what else the machine is doing. The environment is the same
for all three and holds only LANG=C.UTF-8, the locale a Debian user has: the counts repeat
from run to run, and tr pays for its locale as it does for a person (in the C locale it
costs about half as much; glyphrotator and the empty main do not read the locale).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

WORD = (b'abcdefghijklmnopqrstuvwxyz' * 10)[:254]
ENVIRONMENT = {'LANG': 'C.UTF-8'}
GOALS = {'empty C main': 1.10, 'tr a-z h-za-g': 0.50}


def instructions(command, stdin):
    run = subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null']
                         + command, input=stdin, env=ENVIRONMENT, capture_output=True, check=True)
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
        ours = instructions([program], b'1 ' + WORD + b' 7\n')
        others = {'empty C main': instructions([empty], b''),
                  'tr a-z h-za-g': instructions([shutil.which('tr'), 'a-z', 'h-za-g'], WORD)}

    print(f'instructions of one encrypt run of a {len(WORD)}-letter word (callgrind, LANG=C.UTF-8)')
    print(f'  {"glyphrotator":<16}{ours:>10,}')
    met = True
    for name, count in others.items():
        ratio = ours / count
        met = met and ratio <= GOALS[name]
        print(f'  {name:<16}{count:>10,}   glyphrotator / {name} = {ratio:.3f}'
              f'   (goal: at most {GOALS[name]:.2f})')
    print('goals met' if met else 'goals NOT met')


if __name__ == '__main__':
    main()

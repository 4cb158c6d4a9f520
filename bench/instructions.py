#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Counts the instructions of one glyphrotator encrypt run and sets them against two others,
does the same for the program linked statically with musl, counts the calls of the system
that a run from a pipe makes once it has started, and times a run that has to skip 10 MB of
blanks from a pipe and from a socket.

Usage: instructions.py [--figures-only] PROGRAM STATIC_PROGRAM EMPTY_STATIC_PROGRAM

Each program runs under valgrind's callgrind on the same 254-letter word, once with its
standard input from a file and once from a pipe: glyphrotator encrypting it with key 7, an
empty C main (compiled here with gcc -O2, linked dynamically) and tr a-z h-za-g, which makes
the same shift. glyphrotator reads a file in blocks and puts its offset back; it reads a
pipe through a copy that it makes with tee, and takes from the pipe what it used. The
program linked statically with musl, as the Linux tarballs have it, is set against an empty
main that the bench target links as it is: a static PIE on musl with the same hardening.

The calls are counted with strace, from the one that finds out what standard input is to the
end of the run: those before it are the loader's.

Callgrind counts instructions, not time, so the figures do not depend on what else the
machine is doing. The environment is the same for all and holds only LANG=C.UTF-8, the
locale a Debian user has: the counts repeat from run to run, and tr pays for its locale as
it does for a person (in the C locale it costs about half as much; glyphrotator and the
empty main do not read the locale).

The long runs are timed by the clock, the best of five, with the memory that each took at
most (measured by /usr/bin/time, from the package time, where it is installed): the program
looks into a pipe through a copy, and into a socket with a peek, a block at a time, and uses
no more memory for more input.

With --figures-only the counts are printed but not set against the goals, which are those
of the reader for the system: so is the portable reader measured where it is built on Linux.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'tests', 'lib'))
import harness  # noqa: E402

WORD = (b'abcdefghijklmnopqrstuvwxyz' * 10)[:254]
ENVIRONMENT = {'LANG': 'C.UTF-8'}
SOURCES = ('file', 'pipe')
# The most that glyphrotator may cost, as a share of each other program, by source of input.
GOALS = {'empty C main': {'file': 1.15, 'pipe': 1.15},
         'tr a-z h-za-g': {'file': 0.50, 'pipe': 0.50}}
# musl starts and ends an empty static main in under 2,000 instructions, so that in the
# static program the run's own work, reading, shifting and writing, is most of the count: its
# goal is the most that the static program may cost beyond the empty static main.
STATIC_GOALS = {'file': 2_500, 'pipe': 3_000}
# The most calls of the system that a run from a pipe may make once it has started.
CALLS_GOAL = 16
EMPTY = b'int main(void) { return 0; }\n'
BLANKS = 10_000_000
# The most that a run from a socket may take, as a share of the same run from a pipe.
SOCKET_GOAL = 3.0
TRIES = 5


def instructions(command, stdin, source):
    """Callgrind's count for one run of command, with stdin given from a file or a pipe."""
    with harness.given(source, stdin) as (fd, _):
        run = subprocess.run(['valgrind', '--tool=callgrind', '--callgrind-out-file=/dev/null']
                             + command, env=ENVIRONMENT, stdin=fd, capture_output=True,
                             check=True)
    found = re.search(rb'Collected : (\d+)', run.stderr)
    if not found:
        sys.exit('instructions: callgrind gave no count for ' + ' '.join(command))
    return int(found.group(1))


def calls_after_start(program, stdin):
    """The calls of the system, by name, that a run from a pipe makes from its look at what
    standard input is to its end."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, 'trace')
        with harness.given('pipe', stdin) as (fd, _):
            subprocess.run(['strace', '-qq', '-o', log, program], env=ENVIRONMENT, stdin=fd,
                           capture_output=True, check=True)
        with open(log, encoding='utf-8') as trace:
            lines = [line for line in trace if re.match(r'\w+\(', line)]
    names = [re.match(r'\w+', line).group() for line in lines]
    first = next(at for at, line in enumerate(lines)
                 if re.match(r'(newfstatat|fstat|fstat64|statx)\(0,', line))
    made = {}
    for name in names[first:]:
        if name != 'exit_group':
            made[name] = made.get(name, 0) + 1
    return made


def long_run(command, source):
    """Runs command on a word after BLANKS blanks, from a pipe or a socket that a thread
    fills; returns the seconds it took and what it wrote to standard error."""
    data = b'1 ' + b' ' * BLANKS + WORD + b' 7\n'
    with harness.given(source, data) as (fd, _):
        start = time.perf_counter()
        run = subprocess.run(command, stdin=fd, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, check=True)
        seconds = time.perf_counter() - start
    return seconds, run.stderr


def time_long_runs(program):
    """Times the long runs, and measures their memory with /usr/bin/time where it is: the
    resident size of a process started from Python would count Python's too."""
    measure = shutil.which('time', path='/usr/bin')
    print(f'a run that skips {BLANKS:,} blanks before its word: seconds (best of {TRIES}) '
          'and memory')
    seconds = {}
    for source in ('pipe', 'socket'):
        seconds[source] = min(long_run([program], source)[0] for _ in range(TRIES))
        memory = '(no /usr/bin/time)'
        if measure:
            kib = int(long_run([measure, '-f', '%M', program], source)[1].split()[-1])
            memory = f'{kib:,} KiB'
        print(f'  from a {source:<8}{seconds[source]:>10.3f} s{memory:>14}')
    ratio = seconds['socket'] / seconds['pipe']
    print(f'  socket / pipe  {ratio:>10.2f}      (goal {SOCKET_GOAL:.2f})')
    return ratio <= SOCKET_GOAL


def report(counts, goals):
    """Prints the counts of glyphrotator, the first of them, and its shares of the others;
    returns whether it met its goals."""
    ours = next(iter(counts))
    print(f'  {"":<20}{"from a file":>14}{"from a pipe":>14}')
    for name, count in counts.items():
        print(f'  {name:<20}' + ''.join(f'{count[s]:>14,}' for s in SOURCES))
    met = True
    for name, goal in goals.items():
        cells = []
        for source in SOURCES:
            ratio = counts[ours][source] / counts[name][source]
            met = met and ratio <= goal[source]
            cells.append(f'{ratio:.3f} (goal {goal[source]:.2f})')
        print(f'  {ours} / {name:<{34 - len(ours)}}' + ''.join(f'{c:>20}' for c in cells))
    return met


def stripped_size(program, folder):
    copy = os.path.join(folder, 'stripped')
    shutil.copy(program, copy)
    subprocess.run(['strip', copy], check=True)
    return os.path.getsize(copy)


def main():
    arguments = sys.argv[1:]
    figures_only = arguments[:1] == ['--figures-only']
    if figures_only:
        arguments = arguments[1:]
    if len(arguments) != 3:
        sys.exit(__doc__.strip().split('\n\n')[1])
    for tool in ('valgrind', 'strace', 'gcc', 'tr', 'strip'):
        if not shutil.which(tool):
            sys.exit(f'instructions: {tool} is needed and is not on PATH')
    program, static, empty_static = (os.path.abspath(path) for path in arguments)
    encrypt = b'1 ' + WORD + b' 7\n'
    with tempfile.TemporaryDirectory() as folder:
        empty = os.path.join(folder, 'empty')
        subprocess.run(['gcc', '-O2', '-x', 'c', '-o', empty, '-'], input=EMPTY, check=True)
        runs = {'glyphrotator': ([program], encrypt),
                'empty C main': ([empty], b''),
                'tr a-z h-za-g': ([shutil.which('tr'), 'a-z', 'h-za-g'], WORD),
                'static glyphrotator': ([static], encrypt),
                'empty static main': ([empty_static], b'')}
        counts = {name: {source: instructions(command, stdin, source)
                         for source in SOURCES}
                  for name, (command, stdin) in runs.items()}
        sizes = {name: stripped_size(path, folder)
                 for name, path in (('glyphrotator', program), ('static glyphrotator', static),
                                    ('empty static main', empty_static))}

    print(f'instructions of one encrypt run of a {len(WORD)}-letter word (callgrind, LANG=C.UTF-8)')
    dynamic = ('glyphrotator', 'empty C main', 'tr a-z h-za-g')
    met = report({name: counts[name] for name in dynamic}, GOALS)
    print('linked statically with musl, as in the Linux tarballs')
    met = report({name: counts[name] for name in ('static glyphrotator', 'empty static main')},
                 {}) and met
    work = {source: counts['static glyphrotator'][source] - counts['empty static main'][source]
            for source in SOURCES}
    met = met and all(work[source] <= STATIC_GOALS[source] for source in SOURCES)
    print(f'  {"the run beyond the empty static main":<37}' +
          ''.join(f'{f"{work[s]:,} (goal {STATIC_GOALS[s]:,})":>20}' for s in SOURCES))
    made = calls_after_start(program, encrypt)
    print(f'calls of the run from a pipe once it has started: {sum(made.values())} '
          f'(goal {CALLS_GOAL}): ' + ', '.join(f'{name} {n}' for name, n in made.items()))
    met = met and sum(made.values()) <= CALLS_GOAL
    print('bytes of the programs, stripped: ' +
          ', '.join(f'{name} {size:,}' for name, size in sizes.items()))
    met = time_long_runs(program) and met
    if figures_only:
        print('figures only: the goals are those of the reader for the system')
    else:
        print('goals met' if met else 'goals NOT met')


if __name__ == '__main__':
    main()

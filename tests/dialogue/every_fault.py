#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Makes each system call of a glyphrotator run fail in turn, with strace, and requires that
no fault goes unnoticed: the run still gives its whole answer and leaves the input exactly as
a run without the fault does, or it fails with status 1 and one line on standard error.

Usage: every_fault.py [--emulator CMD] [--list | --check N] STRACE PROGRAM

Each input runs from a file, a pipe and a socket, and each input from each kind is a check of
its own. A run without faults is traced first, to find the calls that the program makes once
it has started (those of the loader are not its own); then each of them fails with EIO and
with ENOMEM, and is interrupted by a signal (EINTR), one at a time. A failed call must be
reported with its own reason; a call that can wait and is interrupted must be made again, so
that the run is the one without the fault. All checks run unless --check names one by its
number; --list prints the number and the title of each, a line for each check, and runs
nothing.
"""
import os
import re
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
from case_table import FSTATS  # noqa: E402

# The inputs, each with the title of its checks.
INPUTS = (
    ('an encrypt run with a line after it', b'1 abc 3\nNEXT\n'),
    ('a decrypt run whose key ends the input', b'2 khoor 3'),
    ('a version screen', b'3 abc 3\n'),
    ('an error code', b'4 abc 3\n'),
    ('a run whose key is missing', b'1 abc\n'),
    ('a word past the first block', b'1' + b' ' * 4093 + b'abcdef 3\nNEXT\n'),
)
# The calls of a run, the first of them the one that finds out what standard input is, by
# whichever name the C library gives it here.
CALLS = FSTATS + ('read', 'write', 'lseek', 'ioctl', 'getsockopt', 'pipe', 'pipe2', 'tee',
                  'splice', 'recvfrom', 'recvmsg')
FAULTS = ('error=EIO', 'error=ENOMEM', 'error=EINTR')
ENDS = 32
# The calls that can wait, and so be interrupted by a signal: the program makes them again.
WAITING = ('read', 'write', 'tee', 'splice', 'recvfrom')
# What the diagnostic of a failed call must end with: the reason that the call gave, not one
# that a later call left in errno.
REASONS = {'error=EIO': b'Input/output error', 'error=ENOMEM': b'Cannot allocate memory'}


def calls_of_the_program(strace, command, data, kind):
    """The calls of a run without faults from its first look at standard input on: those of
    the loader before it are not the program's own. Of a name that is called more than
    2 * ENDS times, as read is where a pipe is read a byte at a time, the first ENDS calls and
    the last ENDS: those between are the same call in the same loop."""
    calls = harness.trace(strace, command, kind, data, CALLS)
    first = [i for i, (name, _, line) in enumerate(calls)
             if name in FSTATS and line.startswith(f'{name}(0,')]
    if not first:
        raise AssertionError('the traced run never looked at its standard input')
    calls = calls[first[0]:]
    made = {name: count for name, count, _ in calls}
    return [(name, nth, line) for name, nth, line in calls
            if nth <= ENDS or nth > made[name] - ENDS]


def problems_of(faulted, clean, name, call_line, fault):
    """What is wrong with a faulted run, set against the run without the fault."""
    status, out, err, _ = faulted
    if faulted == clean:
        return None
    if fault == 'error=EINTR' and name in WAITING:
        return 'a call that a signal interrupted was not made again, as the run without it'
    if status != 1:
        return f'status {status} with other bytes than the run without the fault'
    if not clean[1].startswith(out):
        return 'standard output that the run without the fault does not begin with'
    lost_diagnostic = err == b'' and call_line.startswith('write(2,')
    if lost_diagnostic:
        return None
    if not re.fullmatch(rb'glyphrotator: [^\n]+\n', err):
        return 'standard error that is not one line of diagnostic'
    reason = REASONS.get(fault)
    if reason and not err.endswith(b': ' + reason + b'\n'):
        return f'a diagnostic that does not give the reason {reason.decode()}'
    return None


def every_fault(strace, program, data, kind, runs):
    """The check of a fault in each call of a run on data from the kind, in turn; each
    faulted run adds to runs whether it passed."""
    def check():
        clean = harness.run_on(program, kind, data)
        faults = [(name, line, fault) + (harness.injecting(strace, name, nth, fault, program),)
                  for name, nth, line in calls_of_the_program(strace, program, data, kind)
                  for fault in FAULTS]
        # Each faulted run has an input of its own, and where a pipe is read a byte at a time
        # a run under strace is long: they run side by side, one a processor.
        with ThreadPoolExecutor(len(os.sched_getaffinity(0))) as pool:
            faulted_runs = list(pool.map(lambda f: harness.run_on(f[3], kind, data), faults))
        problems = []
        for (name, line, fault, _), faulted in zip(faults, faulted_runs):
            problem = problems_of(faulted, clean, name, line, fault)
            runs.append(not problem)
            if problem:
                problems.append(f'{fault} in {line}\n    {problem}\n    got {faulted!r}\n'
                                f'    without the fault {clean!r}')
        return problems
    return check


def main():
    parser = harness.parser(__doc__, checks=True)
    parser.add_argument('strace')
    parser.add_argument('program')
    args = parser.parse_args()
    program = harness.command(args.emulator, args.program)
    os.environ['ASAN_OPTIONS'] = 'detect_leaks=0'
    runs = []
    status = harness.results([(f'{title} from a {kind}',
                               every_fault(args.strace, program, data, kind, runs))
                              for title, data in INPUTS for kind in harness.KINDS],
                             chosen=args)
    if runs:
        print(f'{len(runs)} faulted runs: {runs.count(True)} passed, {runs.count(False)} failed')
    return status


if __name__ == '__main__':
    sys.exit(main())

# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""The checks that the tests of the releases make of a program as it ships, static in a
tarball or linked with the C library in a package: the hardening that readelf shows, and
that it is the program that was linked, stripped."""
import os
import re
import shutil
import subprocess
import tempfile

BOUND_AT_ONCE = re.compile(r'\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b')


def hardening(segments, dynamic, sections, bound=True):
    """What the program lacks, given readelf -l, -d and -S of it, of read-only relocations,
    binding at once (where it has a dynamic section to bind: bound), a stack that cannot be
    run and stripping."""
    problems = []
    if 'GNU_RELRO' not in segments:
        problems.append('the program has no read-only relocations')
    if bound and not BOUND_AT_ONCE.search(dynamic):
        problems.append('the program is not bound at once')
    stack = re.search(r'GNU_STACK(.*)', segments)
    if not stack or 'E' in stack.group(1).split()[-2]:
        problems.append('the program has a stack that can be run')
    if '.symtab' in sections:
        problems.append('the program is not stripped')
    return problems


def stripped_as_linked(strip, built, shipped):
    """Whether the program that ships is the one that was linked, stripped with strip."""
    with tempfile.TemporaryDirectory() as folder:
        stripped = os.path.join(folder, 'glyphrotator')
        shutil.copy(built, stripped)
        subprocess.run([strip, stripped], check=True)
        with open(stripped, 'rb') as ours, open(shipped, 'rb') as theirs:
            if ours.read() != theirs.read():
                return ['the program is not the one that was linked, stripped']
    return []

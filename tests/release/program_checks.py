# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""The checks that the tests of the releases make of a program as it ships, static in a
tarball or linked with the C library in a package: the hardening that readelf shows, and
that it is the program that was linked, stripped, and for the processor that it is named
for; and of its archive, whose members belong to root, and the time that the build gives."""
import os
import re
import shutil
import subprocess
import tempfile

BOUND_AT_ONCE = re.compile(r'\(FLAGS\)\s+BIND_NOW|\(FLAGS_1\)\s+Flags:.*\bNOW\b')
# The machine that readelf names, by the name of the processor in a package's name (Debian's)
# or in a tarball's.
MACHINES = {'amd64': 'Advanced Micro Devices X86-64', 'x86_64': 'Advanced Micro Devices X86-64',
            'arm64': 'AArch64', 'aarch64': 'AArch64', 'armhf': 'ARM'}


def output(*command):
    """What the command writes, in the words of the C locale."""
    return subprocess.run(command, capture_output=True, text=True, check=True,
                          env=dict(os.environ, LC_ALL='C')).stdout


def readelf(tool, what, path):
    """What readelf says of path, in wide lines and in the words of the C locale."""
    return output(tool, '-W', *what, path)


def hardened(tool, processor, program, strip, built):
    """What is wrong with a program as it ships, static or not: it must be for processor, a
    position-independent executable with read-only relocations, bound at once, and a stack
    that cannot be run, as readelf (tool) shows them, and the program that was linked, built,
    stripped with strip."""
    header = readelf(tool, ['-h'], program)
    segments = readelf(tool, ['-l'], program)
    found = re.search(r'Machine:\s+(.+)', header).group(1).strip()
    problems = [] if found == MACHINES[processor] else [f'the program is for {found}']
    if 'DYN (' not in header:
        problems.append('the program is not position-independent')
    if 'GNU_RELRO' not in segments:
        problems.append('the program has no read-only relocations')
    if not BOUND_AT_ONCE.search(readelf(tool, ['-d'], program)):
        problems.append('the program is not bound at once')
    stack = re.search(r'GNU_STACK(.*)', segments)
    if not stack or 'E' in stack.group(1).split()[-2]:
        problems.append('the program has a stack that can be run')
    return problems + stripped_as_linked(strip, built, program)


def owned_by_root(members, program):
    """What is wrong with the owners and the modes of an archive's members, a tarball's or a
    package's: each belongs to root, and the folders and the program, the member whose name
    ends with program, have the mode 0755, every other file 0644."""
    problems = []
    for member in members:
        mode = 0o755 if member.isdir() or member.name.endswith(program) else 0o644
        if (member.uname, member.gname, member.uid, member.gid) != ('root', 'root', 0, 0):
            problems.append(f'{member.name} belongs to {member.uname}:{member.gname}')
        if member.mode != mode:
            problems.append(f'{member.name} has the mode {member.mode:o}, not {mode:o}')
    return problems


def source_date(cmake, sources, git):
    """The time that the build gives the members of its packages, as source_date.cmake finds
    it the way the build does."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'source_date.cmake')
    return int(subprocess.run([cmake, f'-DSOURCES={sources}', f'-DGIT={git}', '-P', script],
                              capture_output=True, text=True, check=True).stderr)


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

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks a Debian package or an RPM of glyphrotator as it ships, and the folder that it was
installed into: its fields; its files, where the distributions put them, owned by root with
the modes 0755 and 0644 and the time of the sources; a dependency on the version of the C
library that the program needs, and on nothing else; and a program for the architecture,
linked with the C library alone, hardened, and the one that was built, stripped. An RPM's
header names the platform and the flags that the program was built for and with.

Usage: linux_package.py --version X.Y.Z --debian-architecture ARCH [--rpm-architecture ARCH]
                        --interpreter PATH --readelf PATH --strip PATH --built PROGRAM
                        --page PAGE --sources DIR --cmake PATH [--git PATH]
                        [--compile-commands JSON] PACKAGE ROOT

PROGRAM and PAGE are the program as it was linked, before it was stripped, and the manual page
as it was built; ROOT is the folder that the package was installed into. JSON is the
compile_commands.json of the build, which the presets have CMake write, and which an RPM's
header is checked against.
"""
import argparse
import gzip
import io
import json
import os
import re
import shlex
import subprocess
import sys
import tarfile
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
import notices  # noqa: E402
import program_checks  # noqa: E402
from program_checks import output  # noqa: E402

MAINTAINER = 'glyphrotator authors <maintainers@glyphrotator.invalid>'
PROGRAM = 'usr/bin/glyphrotator'
PAGE = 'usr/share/man/man1/glyphrotator.1.gz'
DEB_FILES = (PROGRAM, 'usr/share/doc/glyphrotator/changelog.gz',
             'usr/share/doc/glyphrotator/copyright', PAGE)
RPM_LICENCES = 'usr/share/licenses/glyphrotator/'
RPM_LICENCE = RPM_LICENCES + 'LICENSE'
# Beside the licence, the notices of the code of others in the program, with the licence
# texts that they name.
RPM_NOTICES = RPM_LICENCES + 'THIRD-PARTY-NOTICES'
RPM_FILES = (PROGRAM, RPM_LICENCE, RPM_NOTICES, PAGE)
# rpm's flags of a file that is documentation and of one that is a licence, as rpm -qp gives
# the FILEFLAGS of a file that is no other kind.
RPMFILE_DOC = 1 << 1
RPMFILE_LICENSE = 1 << 7
# The objects of the program's own code, in the folders of its targets: the program and the
# libraries linked into it.
PROGRAM_OBJECTS = re.compile(r'CMakeFiles/glyphrotator(_dialogue|_cipher)?\.dir/')


def readelf(args, what, path):
    return program_checks.readelf(args.readelf, what, path)


def version_needs(args, program):
    """The versions of each library that the program needs: {file: [version, ...]}."""
    needs = {}
    library = None
    for line in readelf(args, ['-V'], program).splitlines():
        found = re.search(r'File: (\S+)', line)
        if found:
            library = needs.setdefault(found.group(1), [])
        found = re.search(r'Name: (\S+)', line)
        if found and library is not None:
            library.append(found.group(1))
    return needs


def newest_glibc(needs):
    """The highest GLIBC_ version of all that the program needs, as '2.34'."""
    versions = [tuple(int(part) for part in version[len('GLIBC_'):].split('.'))
                for names in needs.values() for version in names
                if version.startswith('GLIBC_')]
    return '.'.join(str(part) for part in max(versions))


def check_program(args, program):
    """For the architecture; dynamically linked, through the interpreter of its system, with
    the C library alone; hardened: a position-independent executable with read-only
    relocations, bound at once, a stack that cannot be run, the stack protector and fortified
    functions; and the program that was linked, stripped."""
    problems = program_checks.hardened(args.readelf, args.debian_architecture, program,
                                       args.strip, args.built)
    header = readelf(args, ['-h'], program)
    segments = readelf(args, ['-l'], program)
    dynamic = readelf(args, ['-d'], program)
    symbols = readelf(args, ['--dyn-syms'], program)
    if args.debian_architecture == 'armhf' and 'hard-float ABI' not in header:
        problems.append('the program does not pass floating point in the VFP registers')
    interpreter = re.search(r'Requesting program interpreter: ([^\]]+)', segments)
    if not interpreter or interpreter.group(1) != args.interpreter:
        problems.append(f'the program is loaded by {interpreter and interpreter.group(1)}')
    needed = set(re.findall(r'\(NEEDED\)\s+Shared library: \[([^\]]+)\]', dynamic))
    if 'libc.so.6' not in needed or needed - {'libc.so.6', os.path.basename(args.interpreter)}:
        problems.append(f'the program needs {sorted(needed)}, not the C library alone')
    if not re.search(r'\s__stack_chk_fail\b', symbols):
        problems.append('the program has no stack protector')
    if not re.search(r'\s__\w+_chk\b', symbols):
        problems.append('the program calls no fortified function')
    return problems


def installed_files(root):
    """The files in a folder that packages were installed into, but the database of them."""
    return sorted(os.path.relpath(os.path.join(where, name), root)
                  for where, folders, names in os.walk(root) for name in names
                  if not os.path.relpath(where, root).startswith('var'))


def check_installed(args, root):
    """The manual page that the package installed, compressed, is the one that was built; the
    files that it installs are those that it lists, which the test holds against its own."""
    problems = []
    with gzip.open(os.path.join(root, PAGE)) as shipped, open(args.page, 'rb') as built:
        if shipped.read() != built.read():
            problems.append('the manual page is not the one that was built')
    return problems


def check_removal(package):
    """Installed into a folder of its own, the package is removed again by its system's
    tool, which leaves none of its files."""
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'install_package.sh')
    with tempfile.TemporaryDirectory() as scratch:
        root = os.path.join(scratch, 'root')
        for what in ('install', 'remove'):
            run = subprocess.run(['sh', script, what, package, root], capture_output=True,
                                 text=True)
            if run.returncode:
                return run.stdout.splitlines()
        left = installed_files(root)
    return [f'it leaves {left}'] if left else []


def same_file(path, source, opener=open):
    with opener(path, 'rb') as shipped, open(source, 'rb') as original:
        return shipped.read() == original.read()


def debian_changelog(sources):
    """The entries of packaging/debian/changelog: (version, author, day, words of its
    items), newest first."""
    with open(os.path.join(sources, 'packaging', 'debian', 'changelog'), encoding='utf-8') as f:
        text = f.read()
    entries = []
    for entry in re.finditer(r'^\S+ \(([^)]+)\)[^\n]*\n(.*?)^ -- (.+?)  (.+)$', text,
                             re.M | re.S):
        version, items, author, date = entry.groups()
        day = time.strftime('%Y-%m-%d', time.strptime(date[:16], '%a, %d %b %Y'))
        entries.append((version, author, day, items.replace('*', ' ').split()))
    return entries


def check_deb(args, package, root, epoch):
    # The fields of the control file, with their further lines, as notices.py reads those of a
    # copyright file.
    fields = notices.paragraphs(output('dpkg-deb', '--field', package))[0]
    needed = newest_glibc(version_needs(args, os.path.join(root, PROGRAM)))
    checks = {}

    def the_fields():
        expected = {'Package': 'glyphrotator', 'Version': args.version,
                    'Architecture': args.debian_architecture, 'Maintainer': MAINTAINER,
                    'Section': 'utils', 'Priority': 'optional'}
        problems = [f'{key}: {fields.get(key)!r}, not {value!r}'
                    for key, value in expected.items() if fields.get(key) != value]
        if not fields.get('Description', '').startswith('encrypt or decrypt one word'):
            problems.append(f"Description: {fields.get('Description')!r}")
        return problems
    checks[f'the package is glyphrotator {args.version} for {args.debian_architecture}'] = \
        the_fields

    checks[f'it depends on the C library from version {needed} on, and on nothing else'] = \
        lambda: [] if fields.get('Depends') == f'libc6 (>= {needed})' else \
        [f"Depends: {fields.get('Depends')!r}"]

    def the_files():
        problems = []
        data = subprocess.run(['dpkg-deb', '--fsys-tarfile', package], capture_output=True,
                              check=True).stdout
        with tarfile.open(fileobj=io.BytesIO(data)) as archive:
            members = archive.getmembers()
        files = sorted(member.name[2:] for member in members if member.isfile())
        if files != sorted(DEB_FILES):
            problems.append(f'it holds {files}, not {sorted(DEB_FILES)}')
        problems += program_checks.owned_by_root(members, PROGRAM)
        for member in members:
            if member.mtime != epoch:
                problems.append(f'{member.name} has the time {member.mtime}, not {epoch}')
        return problems
    checks['it holds the program, its page, the copyright and the changelog, as Debian has '
           'them'] = the_files

    def the_documents():
        problems = check_installed(args, root)
        doc = os.path.join(root, 'usr/share/doc/glyphrotator')
        if not same_file(os.path.join(doc, 'changelog.gz'),
                         os.path.join(args.sources, 'packaging/debian/changelog'), gzip.open):
            problems.append('changelog.gz is not packaging/debian/changelog')
        return problems
    checks['dpkg installs them, the page and the changelog those of the sources'] = \
        the_documents
    checks['dpkg -r removes them again'] = lambda: check_removal(package)
    return checks


def check_rpm(args, package, root, epoch):
    program = os.path.join(root, PROGRAM)
    needs = version_needs(args, program)
    with open(os.path.join(root, RPM_NOTICES), encoding='utf-8') as f:
        shipped = f.read()
    packaged = RPM_FILES + tuple(RPM_LICENCES + text for text in notices.texts(shipped))
    checks = {}
    print(output('rpm', '-qilp', package), end='')

    def the_fields():
        # The licence is that of all that the program holds, as the notices beside the
        # licence say. rpmlint checks the summary and the description (rpmlint.sh).
        expected = {'NAME': 'glyphrotator', 'VERSION': args.version, 'RELEASE': '1',
                    'ARCH': args.rpm_architecture, 'LICENSE': notices.stated(shipped),
                    'BUILDHOST': 'reproducible', 'PACKAGER': MAINTAINER,
                    'BUILDTIME': str(epoch), 'PREFIXES': '(none)', 'PAYLOADCOMPRESSOR': 'xz'}
        found = dict(zip(expected, output('rpm', '-qp', '--qf',
                                          '\t'.join(f'%{{{tag}}}' for tag in expected),
                                          package).split('\t')))
        return [f'{tag}: {found.get(tag)!r}, not {wanted!r}'
                for tag, wanted in expected.items() if found.get(tag) != wanted]
    checks[f'rpm -qp: glyphrotator {args.version}-1 for {args.rpm_architecture}, under the '
           'licence that its notices give it, built at the time of the sources, compressed '
           'with xz'] = the_fields

    def the_build():
        platform, flags = output('rpm', '-qp', '--qf', '%{PLATFORM}\t%{OPTFLAGS}',
                                 package).split('\t')
        with open(args.compile_commands, encoding='utf-8') as f:
            compiled = [shlex.split(entry['command']) for entry in json.load(f)]
        compiled = [words for words in compiled
                    if PROGRAM_OBJECTS.match(words[words.index('-o') + 1])]
        problems = [] if compiled else [f'{args.compile_commands} compiles no object of the '
                                        'program']
        target = output(compiled[0][0], '-dumpmachine').strip() if compiled else None
        if platform != target:
            problems.append(f'the platform is {platform!r}, and the compiler builds for '
                            f'{target!r}')
        # Each of the flags, in its order, on the line of every source; the build type's
        # optimisation among them.
        words = flags.split()
        if not any(word.startswith('-O') for word in words):
            problems.append(f'the flags {flags!r} name no optimisation')
        for line in compiled:
            given = iter(line)
            if not all(word in given for word in words):
                problems.append(f'the flags {flags!r} are not those of {shlex.join(line)}')
        # And every flag that all of them share is named, -fPIE among them, but for those that
        # name the folders of the build, the warnings and the language's standard, which say
        # nothing of the code that was made.
        shared = [word for word in compiled[0] if word.startswith('-')
                  and all(word in line for line in compiled[1:])] if compiled else []
        unnamed = [word for word in shared if word not in words and word not in ('-o', '-c')
                   and not word.startswith(('-I', '-W', '-std=', '-ffile-prefix-map='))]
        if unnamed:
            problems.append(f'the flags {flags!r} leave out {shlex.join(unnamed)}, with which '
                            'every source of the program was compiled')
        return problems
    checks['rpm -qp: the platform that the compiler built for, and the flags that compiled '
           'every source of the program'] = the_build

    def the_requirements():
        wanted = set()
        suffix = '(64bit)' if '64' in args.rpm_architecture else ''
        for library, versions in needs.items():
            wanted |= {f'{library}(){suffix}'} | {f'{library}({v}){suffix}' for v in versions}
        required = set(output('rpm', '-qpR', package).split('\n')) - {''}
        libraries = {r for r in required
                     if not r.startswith('rpmlib(') and r != 'rtld(GNU_HASH)'}
        return [] if libraries == wanted else \
            [f'it requires {sorted(libraries)}, not {sorted(wanted)}']
    checks[f'it requires the versions of the C library that the program needs, up to '
           f'{newest_glibc(needs)}, and nothing else'] = the_requirements

    def the_files():
        # Each belongs to root and has the time of the sources, the program and the folder of
        # the licences the mode 0755, the rest 0644; the licences are marked as licences, and
        # the page as documentation.
        wanted = sorted(f'{mode} root root {epoch} {flags} /{name}' for mode, flags, name in
                        [('100755', 0, PROGRAM), ('40755', 0, RPM_LICENCES.rstrip('/')),
                         ('100644', RPMFILE_DOC, PAGE)] +
                        [('100644', RPMFILE_LICENSE, name) for name in packaged
                         if name.startswith(RPM_LICENCES)])
        listed = sorted(output('rpm', '-qp', '--qf', '[%{FILEMODES:octal} %{FILEUSERNAME} '
                               '%{FILEGROUPNAME} %{FILEMTIMES} %{FILEFLAGS} %{FILENAMES}\n]',
                               package).splitlines())
        return [] if listed == wanted else [f'rpm lists {listed}, not {wanted}']
    checks['rpm -qp: the program, its page, its licence and the notices, where Fedora and '
           'openSUSE put them, owned by root, with their modes, time and kinds'] = the_files

    def the_changelog():
        # Each entry ends with a byte that no changelog holds, the ASCII record separator.
        logged = output('rpm', '-qp', '--qf', '[%{CHANGELOGTIME}\t%{CHANGELOGNAME}\t'
                        '%{CHANGELOGTEXT}\x1e]', package).split('\x1e')[:-1]
        ours = debian_changelog(args.sources)
        theirs = []
        for entry in logged:
            stamp, name, text = entry.split('\t', 2)
            author, _, version = name.rpartition(' - ')
            day = time.strftime('%Y-%m-%d', time.gmtime(int(stamp)))
            theirs.append((version, author, day, text.replace('- ', ' ').split()))
        wanted = [(f'{version}-1', author, day, words) for version, author, day, words in ours]
        return [] if theirs == wanted else [f'the changelog is {logged}']
    checks['its changelog is that of packaging/debian/changelog'] = the_changelog

    def the_installed():
        problems = check_installed(args, root)
        if not same_file(os.path.join(root, RPM_LICENCE), os.path.join(args.sources, 'LICENSE')):
            problems.append('the licence is not LICENSE')
        return problems
    checks['rpm --root installs them, the licence that of the sources'] = the_installed
    checks['rpm -e removes them again'] = lambda: check_removal(package)
    return checks


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    for option in ('version', 'debian-architecture', 'interpreter', 'readelf', 'strip',
                   'built', 'page', 'sources', 'cmake'):
        parser.add_argument('--' + option, required=True)
    parser.add_argument('--rpm-architecture', default='')
    parser.add_argument('--git', default='')
    parser.add_argument('--compile-commands', default='compile_commands.json')
    parser.add_argument('package')
    parser.add_argument('root')
    args = parser.parse_args()
    # The time that the build gave the package's files, found as the build finds it.
    epoch = program_checks.source_date(args.cmake, args.sources, args.git)
    try:
        check = check_rpm if args.package.endswith('.rpm') else check_deb
        checks = check(args, args.package, args.root, epoch)
        checks['the program is for the architecture, linked with the C library alone, '
               'hardened and stripped'] = lambda: check_program(
                   args, os.path.join(args.root, PROGRAM))
    except (OSError, subprocess.CalledProcessError) as error:
        print(f'not ok 1 - the package can be read\n  {error}\n0 passed, 1 failed')
        return 1
    return harness.results(list(checks.items()), (AttributeError, ValueError))


if __name__ == '__main__':
    sys.exit(main())

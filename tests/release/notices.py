#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks the notices that a release ships against the link of its program: every object and
archive member of others that the linker's map shows, and every library that the program
loads, is named in them with the Debian package that holds it and that package's version
on this machine; the licence texts that they name ship beside them as Debian has them; and
where a README tells how to relink, it fetches the sources that the library was built from.

Usage: notices.py --map MAP --notices FILE [--program PROGRAM --readelf PATH]
                  [--texts FOLDER [--suffix .txt]] [--copyrights] [--readme FILE]

--copyrights asks for each package's copyright file to be quoted whole, as
THIRD-PARTY-NOTICES does; a Debian copyright file names them instead.
"""
import argparse
import functools
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
import program_checks  # noqa: E402

LICENCE_TEXTS = '/usr/share/common-licenses'


@functools.lru_cache(maxsize=None)
def map_text(path):
    """The linker's map, which more than one check reads: it is read from its file once."""
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def linked_files(path):
    """(file, member or None) of others, read from the map in a way of this test's own: the
    LOAD lines of whole objects and the lines that say which archive member was included."""
    text = map_text(path)
    included = text.split('Archive member included', 1)[-1].split('\n\n', 2)
    members = re.findall(r'^(/\S+?\.a)\(([^()]+)\)', included[1] if len(included) > 1 else '',
                         re.M)
    objects = [(o, None) for o in re.findall(r'^LOAD (/\S+\.(?:o|obj))$', text, re.M)]
    if not objects:
        raise ValueError(f'{path} names no object of others')
    return objects + members


def loaded_files(readelf, program):
    if not program:
        return []
    with open(program, 'rb') as f:
        if f.read(4) != b'\x7fELF':
            return []
    # readelf's words are those of the C locale, whatever the locale of the build.
    names = re.findall(r'Shared library: \[(.+?)\]',
                       program_checks.readelf(readelf, ['-d'], program))
    names += re.findall(r'program interpreter: (.+?)\]',
                        program_checks.readelf(readelf, ['-l'], program))
    return names


@functools.lru_cache(maxsize=None)
def package(path):
    """The package that holds path, and its version, as dpkg says now."""
    if not os.path.isabs(path):
        raise ValueError(f'the program loads {path}, and the map shows no file of that name')
    for candidate in (path, path[4:] if path.startswith('/usr/') else '/usr' + path):
        for p in {os.path.normpath(candidate), os.path.realpath(candidate)}:
            found = subprocess.run(['dpkg-query', '-S', p], capture_output=True, text=True)
            if found.returncode == 0:
                qualified = found.stdout.split(': ')[0].split(',')[0].strip()
                version = subprocess.run(['dpkg-query', '-W', '-f', '${Version}', qualified],
                                         capture_output=True, text=True, check=True).stdout
                return qualified.split(':')[0], version
    raise ValueError(f'no package holds {path}')


def words(text):
    """The words of a text, and the last part of each that is a path."""
    found = {w.strip(',;:()').rstrip('.') for w in text.split()}
    return found | {os.path.basename(w) for w in found}


def check_named(args, notices):
    problems = []
    said = words(notices)
    parts = linked_files(args.map)
    loads = re.findall(r'^LOAD (/\S+)$', map_text(args.map), re.M)
    for name in loaded_files(args.readelf, args.program):
        # A library that the linker took by its development link is the file it leads to.
        found = [p for p in loads if os.path.basename(p) == os.path.basename(name)]
        found += [os.path.realpath(p) for p in loads
                  if os.path.basename(os.path.realpath(p)).startswith(os.path.basename(name))]
        parts.append((found[0] if found else name, None))
    for path, member in parts:
        name, version = package(path)
        for word in filter(None, (os.path.basename(path), member, name, version)):
            if word not in said:
                problems.append(f'{os.path.basename(path)}{f"({member})" if member else ""} '
                                f'is linked in, and the notices do not name {word}')
    # Each part is of a Debian package, or package() has said so: none is the builder's own.
    if 'which no Debian package holds' in notices or 'unpackaged' in said:
        problems.append('the notices name a part as one of no Debian package')
    print(f'  {len(parts)} objects, members and libraries of others, each named')
    return problems


def check_texts(args, notices):
    problems = []
    named = re.findall(r'licence text: (.+)', notices)
    names = {n.strip() for line in named for n in line.split(',')}
    if not names:
        problems.append('the notices name no licence text')
    for name in sorted(names):
        base = name[:-len(args.suffix)] if args.suffix else name
        shipped = os.path.join(args.texts, name)
        if not os.path.isfile(shipped):
            problems.append(f'{name} is named and does not ship')
            continue
        with open(shipped, 'rb') as f, open(os.path.join(LICENCE_TEXTS, base), 'rb') as d:
            if f.read().replace(b'\r\n', b'\n') != d.read():
                problems.append(f'{name} is not {LICENCE_TEXTS}/{base}')
    return problems


def check_copyrights(args, notices):
    problems = []
    for path in sorted(set(re.findall(r'from (/usr/share/doc/\S+/copyright)', notices))):
        with open(path, encoding='utf-8') as f:
            if f.read().rstrip('\n') not in notices:
                problems.append(f'{path} is not quoted whole')
    return problems


def check_readme(args, notices):
    """The README fetches the source of each library that was linked statically and is under
    the LGPL, as the package that held it was built from it."""
    with open(args.readme, encoding='utf-8') as f:
        readme = f.read()
    fetched = set(re.findall(r'^    apt-get source (\S+)=(\S+)$', readme, re.M))
    problems = [] if fetched else ['the README fetches no source']
    for path, _ in linked_files(args.map):
        if not re.fullmatch(r'libc\.a', os.path.basename(path)):
            continue
        name, _ = package(path)
        built = subprocess.run(['dpkg-query', '-W', '-f',
                                '${source:Package} ${source:Version}, ${Built-Using}', name],
                               capture_output=True, text=True, check=True).stdout
        sources = set(re.findall(r'(\S+) \(= (\S+)\)', built))
        sources.add(tuple(built.split(',')[0].split()))
        if not fetched & sources:
            problems.append(f'the README fetches {fetched}, none of {sources}')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--map', required=True)
    parser.add_argument('--notices', required=True)
    parser.add_argument('--program')
    parser.add_argument('--readelf', default='readelf')
    parser.add_argument('--texts')
    parser.add_argument('--suffix', default='')
    parser.add_argument('--copyrights', action='store_true')
    parser.add_argument('--readme')
    args = parser.parse_args()
    with open(args.notices, encoding='utf-8') as f:
        notices = f.read().replace('\r\n', '\n')
    checks = {'every part of others that the map shows is named, with its package and version':
              check_named}
    if args.texts:
        checks['the licence texts that the notices name ship beside them'] = check_texts
    if args.copyrights:
        checks["each package's copyright file is quoted whole"] = check_copyrights
    if args.readme:
        checks['the README fetches the sources of the C library it was built from'] = \
            check_readme
    return harness.results([(title, functools.partial(check, args, notices))
                            for title, check in checks.items()], (ValueError,))

if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks the notices that a release ships against the link of its program: the parts that
they name as linked in are the objects and archive members of others that the linker's map
shows, and those that they name as loaded the files that the program loads; each licence
exception of the program is quoted, each copyright file that they name is quoted whole or is
of a package that every system with the Debian package has, and the licence texts that they
name ship beside them; and no part is under the LGPL, as a README says.
tests/release/validate_bom.js checks the licence that they state.

Usage: notices.py --map MAP --notices FILE [--program PROGRAM --readelf PATH]
                  [--readme FILE] [--package PACKAGE]
       notices.py --relink-under LOCALE --cmake PATH --build DIR --target TARGET
                  --program PROGRAM --relinked FACTS --facts FACTS

FILE is THIRD-PARTY-NOTICES, which names after "parts:" the parts of each library, an
archive's members after its name and a colon, and says in the library's heading whether they
are linked in or loaded; or a Debian copyright file, which names the parts linked in in the
Files: of their paragraphs and what the program loads, of which package, in its header.
PACKAGE, a .deb or an .rpm, holds the notices: a Debian package's name what the program
loads by a package that it depends on, an RPM's by no Debian package.

--relink-under links the program again, as cmake --build builds TARGET in the build
folder DIR, into PROGRAM, and the build finds the facts of that link, into the file that
--relinked names, once under LOCALE and once under C.UTF-8: each must be the build's facts
(--facts), whatever the language of the tools.
"""
import argparse
import difflib
import email
import functools
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
import program_checks  # noqa: E402

LINKED, LOADED = 'linked in statically', 'loaded as it starts'
DEBIAN_FORMAT = 'Format: https://www.debian.org/doc/packaging-manuals/'


def map_inputs(path):
    """The inputs that the map shows the link took: the program's own objects, by their paths
    from the build folder, the objects of others linked whole, and the archive members, as
    ('/path/archive.a', 'member'). What link-time optimisation compiled of the inputs, each of
    which is named for itself, was in temporary files that the link removed."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    # The map is in the C locale's English, or its members would go unseen.
    if not re.search(r'^Linker script and memory map$', text, re.M) or \
            (re.search(r'^LOAD \S+\.a$', text, re.M) and
             not re.search(r'^Archive member included', text, re.M)):
        raise ValueError(f'{path} is not in English: the link did not run in the C locale')
    included = text.split('Archive member included', 1)[-1].split('\n\n', 2)
    members = re.findall(r'^(/\S+?\.a)\(([^()]+)\)', included[1] if len(included) > 1 else '',
                         re.M)
    loaded = re.findall(r'^LOAD (\S+\.(?:o|obj))$', text, re.M)
    objects = [o for o in loaded if o.startswith('/') and os.path.exists(o)]
    if not objects:
        raise ValueError(f'{path} names no object of others')
    return [o for o in loaded if not o.startswith('/')], objects, members


def linked(path):
    """The parts of others that the map shows linked in, as the notices name them: each object
    by its file, each archive member as archive(member)."""
    _, objects, members = map_inputs(path)
    return {os.path.basename(o) for o in objects} | \
        {f'{os.path.basename(a)}({m})' for a, m in members}


def loaded(readelf, program):
    """The files that an ELF program loads as it starts, by their names: its libraries and
    its interpreter."""
    with open(program, 'rb') as f:
        if f.read(4) != b'\x7fELF':
            return set()
    # readelf's words are those of the C locale, whatever the locale of the build.
    names = re.findall(r'Shared library: \[(.+?)\]',
                       program_checks.readelf(readelf, ['-d'], program))
    names += re.findall(r'program interpreter: (.+?)\]',
                        program_checks.readelf(readelf, ['-l'], program))
    return {os.path.basename(name) for name in names}


def paragraphs(notices):
    """The paragraphs of a Debian copyright file, whose fields, with their further lines,
    Python's reader of mail headers reads."""
    return [email.message_from_string(block) for block in notices.strip('\n').split('\n\n')]


def said(notices):
    """What the notices name: the parts linked in, the files loaded, and the Debian packages
    that they say hold those."""
    told = {'linked': [], 'loaded': [], 'holders': []}
    if notices.startswith(DEBIAN_FORMAT):
        header, *rest = paragraphs(notices)
        # The paragraphs of parts name files that are no path of the package's.
        told['linked'] = [f for p in rest if 'Files' in p and
                          all('/' not in f and f != '*' for f in p['Files'].split())
                          for f in p['Files'].split()]
        found = re.findall(r'(?:loads|;) ([^\s,]+(?:, [^\s,]+)*) of (\S+), the package that '
                           'it depends on', ' '.join(header.get('Comment', '').split()))
        told['loaded'] = [name for names, _ in found for name in names.split(', ')]
        told['holders'] = [holder for _, holder in found]
        return told
    for clause in notices.split('\n\n'):
        heading = re.match(rf'The .+?, ({LINKED}|{LOADED})\n', clause)
        listed = re.search(r'^    parts:\n((?:        .*\n?)+)', clause, re.M)
        archive, parts = None, []
        for word in listed.group(1).split() if heading and listed else []:
            if word.endswith(':'):
                archive = word[:-1]
            else:
                parts.append(f'{archive}({word})' if archive else word)
        if heading and heading.group(1) == LINKED:
            told['linked'] += parts
        elif heading:
            told['loaded'] += parts
            told['holders'] += re.findall(r'from the Debian package (\S+)', clause)
    return told


def compared(kind, shown, named):
    """What the notices name against what the link shows, both ways."""
    return [f'{p} is {kind}, and the notices do not name it' for p in sorted(shown - set(named))] \
        + [f'the notices name {p} as {kind}, and it is not' for p in sorted(set(named) - shown)]


def check_linked(args, notices):
    parts = linked(args.map)
    problems = compared(LINKED, parts, said(notices)['linked'])
    # Each part is of a Debian package, whose version the notices give: none is the builder's.
    if 'which no Debian package holds' in notices:
        problems.append('the notices name a part as one of no Debian package')
    print(f'  {len(parts)} objects and members of others, each named')
    return problems


def depended(*query):
    """The packages that a Debian package depends on, as dpkg-deb or dpkg-query names them."""
    depends = subprocess.run(query, capture_output=True, text=True, check=True).stdout
    return {d.split()[0].split(':')[0] for d in depends.split(',') if d.strip()}


def check_loaded(args, notices):
    """Each file that the program loads is named as loaded, and nothing else is: of a Debian
    package, by a package that it depends on; of an RPM, by no Debian package, since the
    system that runs the program provides it."""
    told = said(notices)
    problems = compared(LOADED, loaded(args.readelf, args.program), told['loaded'])
    if args.package and args.package.endswith('.rpm'):
        problems += [f'the notices name the Debian package {h} for what the program loads'
                     for h in told['holders']]
    elif args.package:
        problems += [f'the notices name {h} for what the program loads, which the package does '
                     'not depend on' for h in set(told['holders'])
                     - depended('dpkg-deb', '--field', args.package, 'Depends')]
    return problems


def check_references(args, notices):
    """A Debian copyright file refers, for each part, to a copyright file that every system
    which installs the package has: of a package that it depends on, or that those do."""
    parts = set(said(notices)['linked'])
    problems = [f"{p['Files']} is named with no copyright file" for p in paragraphs(notices)
                if set(p.get('Files', '').split()) & parts and
                '(see /usr/share/doc/' not in ' '.join(p.get('Comment', '').split())]
    brought = depended('dpkg-deb', '--field', args.package, 'Depends') if args.package else set()
    for holder in list(brought):
        brought |= depended('dpkg-query', '-W', '-f', '${Depends},${Pre-Depends}', holder)
    referred = re.findall(r'\(see /usr/share/doc/([^/]+)/copyright\)', ' '.join(notices.split()))
    return problems + [f'the notices refer to /usr/share/doc/{name}/copyright, which the '
                       'package does not bring' for name in sorted(set(referred) - brought)
                       if args.package]


def quoted(notices):
    """The copyright files that the notices quote, by their paths."""
    return sorted({f'/usr/share/doc/{name}/copyright' for name in
                   re.findall(r'from the copyright file of the Debian package (\S+)', notices)})


def check_own_words(args, notices):
    """The notices send the reader to a README only where one ships beside them, and notices
    that ship with a release name each part by its file alone, no folder of the build machine,
    since they are read on the system that the release is for: their own words, not those of
    the copyright files that they quote."""
    own = notices
    for path in quoted(notices):
        with open(path, encoding='utf-8') as f:
            own = own.replace(f.read().rstrip('\n'), '')
    problems = ['the notices refer to a README, and none ships'] \
        if not args.readme and re.search(r'\bREADME\b(?![.\w])', own) else []
    if notices.startswith(DEBIAN_FORMAT):
        return problems
    return problems + [f'the notices name the folder of {path}'
                       for path in sorted(set(re.findall(r'/usr/\S+', own)))]


def stated(notices):
    """The licence that the notices give the program as it ships: in SPDX's words, or in those
    of a Debian copyright file, the licence of the paragraph of the program's path."""
    if notices.startswith(DEBIAN_FORMAT):
        programs = [p for p in paragraphs(notices)
                    if re.fullmatch(r'\S+/glyphrotator', p.get('Files', ''))]
        return programs[0]['License'].split('\n')[0] if len(programs) == 1 else None
    found = re.search(r"in SPDX's words,\n    (\S[^\n]*)\n", notices)
    return found.group(1) if found else None


def check_exceptions(args, notices):
    """Each exception that the notices add to the program's licence they quote, in the words
    of the sources of the parts under it; a Debian copyright file may leave the words to the
    copyright file that it refers to, which every system with the package has."""
    words = ' '.join(notices.split())
    return [f'the notices do not quote {e}'
            for e in sorted(set(re.findall(r' (?:WITH|with) (\S+)', stated(notices) or '')))
            if f'{e}, in the words of' not in words and not (
                notices.startswith(DEBIAN_FORMAT) and
                f'The words of the exception {e} are in the copyright file' in words)]


def texts(notices):
    """The licence texts that THIRD-PARTY-NOTICES names, by their files."""
    return sorted({n.strip() for line in re.findall(r'licence text: (.+)', notices)
                   for n in line.split(',')})


def check_shipped(args, notices):
    """The licence texts that THIRD-PARTY-NOTICES names ship beside it as Debian has them
    (with CR LF line ends and .txt on Windows), and the copyright files that it names it
    quotes whole."""
    problems = [] if quoted(notices) else ['the notices quote no copyright file']
    for path in quoted(notices):
        with open(path, encoding='utf-8') as f:
            if f.read().rstrip('\n') not in notices:
                problems.append(f'{path} is not quoted whole')
    for name in texts(notices):
        debian = os.path.join('/usr/share/common-licenses', re.sub(r'\.txt$', '', name))
        shipped = os.path.join(os.path.dirname(args.notices), name)
        if not os.path.isfile(shipped):
            problems.append(f'{name} is named and does not ship')
            continue
        with open(shipped, 'rb') as f, open(debian, 'rb') as d:
            if f.read().replace(b'\r\n', b'\n') != d.read():
                problems.append(f'{name} is not {debian}')
    return problems


def check_readme(args, notices):
    """No part that the notices name as linked in is under the LGPL, which would ask for a way
    to relink the program, and the README says so, as it tells how to build the program again
    instead."""
    with open(args.readme, encoding='utf-8') as f:
        readme = ' '.join(f.read().split())
    problems = [f'{clause.splitlines()[0]}: a part is under the LGPL'
                for clause in notices.split('\n\n')
                if re.match(rf'The .+?, {LINKED}\n', clause) and
                re.search(r'^    licence: .*\bLGPL-', clause, re.M)]
    if 'none of its code is under the LGPL' not in readme:
        problems.append('the README does not say that none of the code is under the LGPL')
    return problems


def relinked_facts(args, locale):
    """The facts of the program linked again by the build, which runs the link and the
    command of the facts under locale."""
    if os.path.exists(args.program):
        os.remove(args.program)
    # gettext takes LANGUAGE before LC_ALL in every locale but C, even in C.UTF-8: the
    # translated run has it too, and the run of C.UTF-8 none.
    environment = dict(os.environ, LC_ALL=locale, LANG=locale)
    environment.pop('LANGUAGE', None)
    if locale != 'C.UTF-8':
        environment['LANGUAGE'] = locale.split('.')[0] + ':' + locale.split('_')[0]
    subprocess.run([args.cmake, '--build', args.build, '--target', args.target],
                   env=environment, check=True, capture_output=True, text=True)
    with open(args.relinked, encoding='utf-8') as f:
        return f.read()


def check_locales(args):
    """The facts of the link are the build's, under a translated locale and under C.UTF-8."""
    with open(args.facts, encoding='utf-8') as f:
        built = f.read()
    problems = []
    for locale in (args.relink_under, 'C.UTF-8'):
        found = relinked_facts(args, locale)
        if found != built:
            problems.append(f"under {locale} the facts differ from the build's:")
            problems += list(difflib.unified_diff(built.splitlines(), found.splitlines(),
                                                  'built', locale, n=0, lineterm=''))[2:12]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    for option in ('map', 'notices', 'program', 'readme', 'package', 'relink-under', 'cmake',
                   'build', 'target', 'relinked', 'facts'):
        parser.add_argument('--' + option)
    parser.add_argument('--readelf', default='readelf')
    args = parser.parse_args()
    if args.relink_under:
        return harness.results([(f'the program linked and its facts found under '
                                 f"{args.relink_under} and under C.UTF-8 give the build's facts",
                                 functools.partial(check_locales, args))], (ValueError,))
    if not args.notices or not args.map or not args.program:
        parser.error('--map, --notices and --program, or --relink-under, are needed')
    with open(args.notices, encoding='utf-8') as f:
        notices = f.read().replace('\r\n', '\n')
    checks = {'the parts named as linked in are those of others that the map shows':
              check_linked,
              'the files named as loaded are those that the program loads, as the system '
              'that the package is for has them': check_loaded,
              'each licence exception that the notices name is quoted': check_exceptions,
              'the notices send the reader to a README only where one ships, and name no '
              'folder of the build machine': check_own_words}
    if notices.startswith(DEBIAN_FORMAT):
        checks['each part refers to a copyright file that every system with the package '
               'has'] = check_references
    else:
        checks['the licence texts that the notices name ship beside them, and the copyright '
               'files are quoted whole'] = check_shipped
    if args.readme:
        checks['no part is under the LGPL, and the README says so'] = check_readme
    return harness.results([(title, functools.partial(check, args, notices))
                            for title, check in checks.items()], (ValueError,))


if __name__ == '__main__':
    sys.exit(main())

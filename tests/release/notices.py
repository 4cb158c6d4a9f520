#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks the notices that a release ships against the link of its program: every object and
archive member of others that the linker's map shows, and every library that the program
loads, is named in them with the Debian package that holds it and that package's version
on this machine; the licence texts that they name ship beside them as Debian has them; and
a README fetches the sources that each library under the LGPL linked in was built from, or
says that none is.

Usage: notices.py --map MAP --notices FILE [--program PROGRAM --readelf PATH]
                  [--texts FOLDER [--suffix .txt]] [--copyrights] [--readme FILE]
                  [--package PACKAGE]
       notices.py --relink-under LOCALE --cmake PATH --build DIR --target TARGET
                  --program PROGRAM --relinked FACTS --facts FACTS

--copyrights asks for each package's copyright file to be quoted whole, as
THIRD-PARTY-NOTICES does; a Debian copyright file names them instead.

The libraries that the program loads are those of the system that it is installed on: the
notices of a Debian package name them by the packages that it depends on (PACKAGE, a .deb;
without it, those of this machine that hold them, or of which a cross tool chain's package
is a copy), and an RPM's (PACKAGE, an .rpm) by what the program asks of the system alone.

--relink-under links the program again, as cmake --build builds TARGET in the build
folder DIR, into PROGRAM, and the build finds the facts of that link, into the file that
--relinked names, once under LOCALE and once under C.UTF-8: each must be the build's facts
(--facts), whatever the language of the tools.
"""
import argparse
import difflib
import fnmatch
import functools
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
import program_checks  # noqa: E402

LICENCE_TEXTS = '/usr/share/common-licenses'
# The licences that glibc's sources give its start files. crti.S and crtn.S add to the LGPL
# an exception for linking the file into any program; crt1.o and its kin (Scrt1.o, rcrt1.o)
# are made of start.S, which has the exception but on 64-bit ARM, abi-note.c, which has it,
# and init.c, which has not.
START_FILES = {r'crt[in]\.o': 'LGPL-2.1-or-later WITH GCC-exception-2.0-note',
               r'[SMgr]?crt1\.o': 'LGPL-2.1-or-later AND '
                                  'LGPL-2.1-or-later WITH GCC-exception-2.0-note'}
# The words of that exception, which Debian's copyright file of the library does not give.
EXCEPTION_WORDS = ('unlimited permission to link the compiled version of this file with '
                   'other programs')
# The short names of Debian's copyright files, in SPDX's words where they differ; a licence
# that SPDX does not list is its LicenseRef-.
SPDX_NAMES = {'Expat': 'MIT', 'GPL-3+': 'GPL-3.0-or-later', 'LGPL-2.1+': 'LGPL-2.1-or-later',
              'BSD-2-clause': 'BSD-2-Clause'}
SPDX_LISTED = {'MIT', 'NCSA', 'ZPL-2.1'}
# musl's copyright file gives some of its sources a licence of their own: its start files are
# made of crt/, and 32-bit ARM's memcpy of src/string/arm/memcpy.S. Every other part takes
# the licence of all its files.
MUSL_ARM = ('armhf', 'armel')


@functools.lru_cache(maxsize=None)
def map_text(path):
    """The linker's map, which more than one check reads: it is read from its file once."""
    with open(path, encoding='utf-8', errors='replace') as f:
        return f.read()


def linked_files(path):
    """(file, member or None) of others, read from the map in a way of this test's own: the
    LOAD lines of whole objects and the lines that say which archive member was included."""
    text = map_text(path)
    # The map is in the C locale's English, or its members would go unseen.
    if not re.search(r'^Linker script and memory map$', text, re.M) or \
            (re.search(r'^LOAD \S+\.a$', text, re.M) and
             not re.search(r'^Archive member included', text, re.M)):
        raise ValueError(f'{path} is not in English: the link did not run in the C locale')
    included = text.split('Archive member included', 1)[-1].split('\n\n', 2)
    members = re.findall(r'^(/\S+?\.a)\(([^()]+)\)', included[1] if len(included) > 1 else '',
                         re.M)
    # What link-time optimisation compiles of the objects that the map names is in temporary
    # files of the link, which no package holds and which the link removed.
    objects = [(o, None) for o in re.findall(r'^LOAD (/\S+\.(?:o|obj))$', text, re.M)
               if os.path.exists(o) or dpkg_query('-S', o, check=False).returncode == 0]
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


def dpkg_query(*arguments, check=True):
    """What dpkg-query says, in the words of the C locale."""
    environment = dict(os.environ, LC_ALL='C')
    environment.pop('LANGUAGE', None)
    return subprocess.run(['dpkg-query', *arguments], capture_output=True, text=True,
                          check=check, env=environment)


@functools.lru_cache(maxsize=None)
def qualified_package(path):
    """The package that holds path, with its architecture where dpkg names it."""
    if not os.path.isabs(path):
        raise ValueError(f'the program loads {path}, and the map shows no file of that name')
    for candidate in (path, path[4:] if path.startswith('/usr/') else '/usr' + path):
        for p in {os.path.normpath(candidate), os.path.realpath(candidate)}:
            found = dpkg_query('-S', p, check=False)
            if found.returncode == 0:
                return found.stdout.split(': ')[0].split(',')[0].strip()
    raise ValueError(f'no package holds {path}')


def package(path):
    """The package that holds path, and its version, as dpkg says now."""
    qualified = qualified_package(path)
    return qualified.split(':')[0], dpkg_query('-W', '-f', '${Version}', qualified).stdout


def words(text):
    """The words of a text, and the last part of each that is a path: an archive member
    written as the linker writes it, archive(member), is two words."""
    found = {w.strip(',;:').rstrip('.') for w in re.split(r'[\s()]+', text)} - {''}
    return found | {os.path.basename(w) for w in found}


def loaded_parts(args):
    """(the name by which the program loads a library, the file of this machine that the
    linker took for it)."""
    loads = re.findall(r'^LOAD (/\S+)$', map_text(args.map), re.M)
    parts = []
    for name in loaded_files(args.readelf, args.program):
        # A library that the linker took by its development link is the file it leads to.
        found = [p for p in loads if os.path.basename(p) == os.path.basename(name)]
        found += [os.path.realpath(p) for p in loads
                  if os.path.basename(os.path.realpath(p)).startswith(os.path.basename(name))]
        parts.append((name, found[0] if found else name))
    return parts


def source_of(name):
    """The source package and version that the library in a package was built from: a
    cross tool chain's package names it in its Built-Using field."""
    built = dpkg_query('-W', '-f', '${source:Package} ${source:Version}, ${Built-Using}',
                       name).stdout
    using = dict(re.findall(r'(\S+) \(= (\S+)\)', built))
    return ('glibc', using['glibc']) if 'glibc' in using else tuple(built.split(',')[0].split())


def depended_on(args):
    """The packages that a Debian package of the program depends on, from PACKAGE or, where
    none is given, from the packages of this machine that hold what the program loads."""
    if args.package:
        depends = subprocess.run(['dpkg-deb', '--field', args.package, 'Depends'],
                                 capture_output=True, text=True, check=True,
                                 env=dict(os.environ, LC_ALL='C')).stdout
        return {d.split()[0] for d in depends.split(',') if d.strip()}
    return {re.sub(r'-[a-z0-9]+-cross$', '', package(path)[0])
            for _, path in loaded_parts(args)}


def check_loaded(args, notices):
    """Each library that the program loads is named as the system that the package is for
    provides it: of a Debian package, by the package that it depends on, with the version of
    the source that the build linked against, and not by a package of the build machine's
    tool chain; of an RPM, by the name that the program asks for, and no Debian package or
    folder."""
    problems = []
    said = words(notices)
    rpm = args.package and args.package.endswith('.rpm')
    depended = set() if rpm else depended_on(args)
    for name, path in loaded_parts(args):
        holder, _ = package(path)
        source, version = source_of(holder)
        wanted = {os.path.basename(name)}
        unwanted = {path, os.path.realpath(path)} - {name}
        if rpm:
            unwanted |= {holder, f'/usr/share/doc/{holder}/copyright'}
        else:
            wanted |= {source, version, version.split('-')[0]}
            target = re.sub(r'-[a-z0-9]+-cross$', '', holder)
            if target not in depended:
                problems.append(f'{name} is of {target}, which the package does not depend on '
                                f'({sorted(depended)})')
            wanted.add(target)
            if target != holder:
                unwanted |= {holder, f'/usr/share/doc/{holder}/copyright'}
        problems += [f'the program loads {name}, and the notices do not name {w}'
                     for w in sorted(wanted - said)]
        if 'GNU C Library' not in ' '.join(notices.split()):
            problems.append(f'the program loads {name}, and the notices do not say of what')
        problems += [f'the program loads {name}, and the notices name {u}, of the build machine'
                     for u in sorted(unwanted & said)]
    return problems


def check_references(args, notices):
    """A Debian copyright file refers, for each part, to a copyright file that every system
    which installs the package has, with the text of the copyright file of the part's own
    package: one of a package that it depends on, or that those depend on."""
    problems = []
    depended = depended_on(args)
    for holder in list(depended):
        depends = dpkg_query('-W', '-f', '${Depends},${Pre-Depends}', holder).stdout
        depended |= {d.split()[0].split(':')[0] for d in depends.split(',') if d.strip()}
    parts = [(os.path.basename(path), path) for path, member in linked_files(args.map)]
    parts += [(os.path.basename(name), path) for name, path in loaded_parts(args)]
    for clause, _ in clauses(notices):
        seen = re.search(r'\(see (/usr/share/doc/([^/]+)/copyright)\)', clause)
        for name, path in parts:
            if name not in words(clause.split(' (see ')[0]):
                continue
            own = f'/usr/share/doc/{package(path)[0]}/copyright'
            if not seen:
                problems.append(f'{name} is named with no copyright file')
            elif seen.group(2) not in depended:
                problems.append(f'{name} refers to {seen.group(1)}, which the package does '
                                'not bring')
            else:
                with open(seen.group(1), 'rb') as theirs, open(own, 'rb') as ours:
                    if theirs.read() != ours.read():
                        problems.append(f'{name} refers to {seen.group(1)}, which is not {own}')
    return sorted(set(problems))


def own_words(notices):
    """The notices without the copyright files that they quote whole."""
    own = notices
    for name in set(re.findall(r'from the copyright file of the Debian package (\S+)',
                               notices)):
        with open(f'/usr/share/doc/{name}/copyright', encoding='utf-8') as f:
            own = own.replace(f.read().rstrip('\n'), '')
    return own


def check_readme_named(args, notices):
    """The notices send the reader to a README only where one ships beside them: their own
    words do, not those of the copyright files that they quote."""
    return ['the notices refer to a README, and none ships'] \
        if not args.readme and re.search(r'\bREADME\b(?![.\w])', own_words(notices)) else []


def check_no_folders(args, notices):
    """Notices that ship with a release name each part by its file alone, and no folder of
    the build machine: they are read on the system that the release is for."""
    return [f'the notices name the folder of {path}' for path in
            sorted(set(re.findall(r'/usr/\S+', own_words(notices))))]


def check_named(args, notices):
    problems = []
    said = words(notices)
    parts = linked_files(args.map)
    for path, member in parts:
        name, version = package(path)
        # A Debian copyright file names a cross tool chain's part by its source package.
        if debian_copyright(notices) and name.endswith('-cross'):
            name, version = cross_source(name)
        for word in filter(None, (os.path.basename(path), member, name, version)):
            if word not in said:
                problems.append(f'{os.path.basename(path)}{f"({member})" if member else ""} '
                                f'is linked in, and the notices do not name {word}')
    # Each part is of a Debian package, or package() has said so: none is the builder's own.
    if 'which no Debian package holds' in notices or 'unpackaged' in said:
        problems.append('the notices name a part as one of no Debian package')
    print(f'  {len(parts)} objects and members of others, each named')
    return problems


def debian_copyright(notices):
    return notices.startswith('Format: https://www.debian.org/doc/packaging-manuals/')


def cross_source(name):
    """The Debian source package, and its version, that a cross tool chain's package holds
    the build of, as its Built-Using field names it: glibc for the C library's packages, GCC
    for GCC's."""
    built = dpkg_query('-W', '-f', '${Built-Using}', name).stdout
    using = dict(re.findall(r'(\S+) \(= (\S+)\)', built))
    wanted = 'glibc' if name.startswith('libc6') else next(
        (source for source in using if re.fullmatch(r'gcc-[0-9]+', source)), None)
    if wanted not in using:
        raise ValueError(f'{name} names no source that it was built from: {built!r}')
    return wanted, using[wanted]


def clauses(notices):
    """What the notices say of each component, with the licence that they name for it, in
    SPDX's words: of a Debian copyright file, the paragraph of each part linked in and the
    clauses of its first comment, of what the program loads; or the paragraphs of notices."""
    if debian_copyright(notices):
        header, *paragraphs = debian_paragraphs(notices)
        said = [(' '.join(c.split()), re.search(r' under (.+?) \(see ', c))
                for c in ' '.join(header.get('Comment', '').split()).split('; ')]
        for paragraph in parts_of(paragraphs):
            said.append((' '.join(f"{paragraph['Files']} {paragraph.get('Comment', '')}".split()),
                         re.match(r'(.*)', spdx(paragraph['License'].split('\n')[0]))))
        return said
    return [(c, re.search(r'^    licence: (.+)$', c, re.M)) for c in notices.split('\n\n')]


def debian_paragraphs(notices):
    """The paragraphs of a Debian copyright file, each {field: value}, a value's further
    lines after a line end, without their leading space."""
    paragraphs = []
    for block in notices.strip('\n').split('\n\n'):
        fields, name = {}, None
        for line in block.split('\n'):
            if line[:1] in (' ', '\t') and name:
                fields[name] += '\n' + line[1:]
            else:
                name, _, value = line.partition(':')
                fields[name] = value.strip()
        paragraphs.append(fields)
    return paragraphs


def parts_of(paragraphs):
    """The paragraphs of a Debian copyright file that name parts of others linked into the
    program: of files that are no path of the package's."""
    return [p for p in paragraphs
            if 'Files' in p and all('/' not in f and f != '*' for f in p['Files'].split())]


def spdx(debian):
    """A licence of a Debian copyright file in SPDX's words."""
    def licence(term):
        found = re.fullmatch(r'(\S+)(?: with (\S+) exception)?', term)
        if not found:
            raise ValueError(f'{debian!r} names a licence in words of no Debian copyright file')
        name = SPDX_NAMES.get(found.group(1), found.group(1))
        name = name if name in SPDX_LISTED or name in SPDX_NAMES.values() else \
            f'LicenseRef-{name}'
        return name + (f' WITH {found.group(2)}' if found.group(2) else '')
    return ' AND '.join(licence(t) for t in debian.split(' and '))


def terms(expression):
    return set(expression.split(' AND '))


def stated(notices):
    """The licence that the notices give the program as it ships, in SPDX's words: of a
    Debian copyright file, the paragraph of the program's path."""
    if debian_copyright(notices):
        programs = [p for p in debian_paragraphs(notices)
                    if re.fullmatch(r'\S+/glyphrotator', p.get('Files', ''))]
        return spdx(programs[0]['License'].split('\n')[0]) if len(programs) == 1 else None
    found = re.search(r"in SPDX's words,\n    (\S[^\n]*)\n", notices)
    return found.group(1) if found else None


def check_stated(args, notices):
    """The notices give the program as it ships the licences of its own code and of every
    part of others linked into it: the program's own, the MIT licence, and those that they
    give the parts, each of which they name with one."""
    whole = stated(notices)
    if whole is None:
        return ['the notices give the program as it ships no licence']
    linked = [found.group(1) for clause, found in clauses(notices)
              if found and ('linked in statically' in clause or 'Linked into' in clause)]
    wanted = {'MIT'}.union(*(terms(licence) for licence in linked))
    problems = [] if terms(whole) == wanted else \
        [f'the program is under {whole}, and what it holds under {" AND ".join(sorted(wanted))}']
    if debian_copyright(notices):
        files = {f for p in parts_of(debian_paragraphs(notices)) for f in p['Files'].split()}
        for path, member in linked_files(args.map):
            name = os.path.basename(path) + (f'({member})' if member else '')
            if name not in files:
                problems.append(f'{name} is linked in, and no paragraph of files names it')
    return problems


def musl_source(architecture, name, member):
    """The file of musl's sources that a part is made of, where musl's copyright file gives
    it a licence of its own."""
    if member is None and re.fullmatch(r'[Sr]?crt1\.o|crt[in]\.o', name):
        return f'crt/{name}'
    if member == 'memcpy.lo' and architecture in MUSL_ARM:
        return 'src/string/arm/memcpy.S'
    return None


def musl_licence(copyright_file, source):
    """The licence, in SPDX's words, that musl's copyright file gives a file of its sources:
    that of the last paragraph whose files match it, and of all files where none does."""
    found = '*'
    for paragraph in debian_paragraphs(copyright_file):
        patterns = paragraph.get('Files', '').split()
        if source and any(fnmatch.fnmatchcase(source, p) for p in patterns):
            found = paragraph['License'].split('\n')[0]
        elif patterns == ['*'] and source is None:
            found = paragraph['License'].split('\n')[0]
    if found == '*':
        raise ValueError(f"musl's copyright file gives {source} no licence")
    return spdx(found)


def check_musl(args, notices):
    """Each part of musl is named with the licence that musl's copyright file gives what it
    is made of: the start files that of crt/, and each member that of its source."""
    problems = []
    wanted = {}
    for path, member in linked_files(args.map):
        qualified = qualified_package(path)
        if dpkg_query('-W', '-f', '${source:Package}', qualified).stdout != 'musl':
            continue
        architecture = dpkg_query('-W', '-f', '${Architecture}', qualified).stdout
        with open(f"/usr/share/doc/{qualified.split(':')[0]}/copyright", encoding='utf-8') as f:
            licence = musl_licence(f.read(), musl_source(architecture, os.path.basename(path),
                                                          member))
        wanted[(os.path.basename(path), member)] = licence
    if not wanted:
        return []
    for clause, found in clauses(notices):
        said = words(clause)
        theirs = [licence for (name, member), licence in wanted.items()
                  if name in said and (member is None or member in said)]
        if theirs and (not found or terms(found.group(1)) != set().union(*map(terms, theirs))):
            problems.append(f"{clause.splitlines()[0]}: parts under {sorted(set(theirs))}, "
                            f"named under {found.group(1) if found else 'no licence'}")
    named = {part for part in wanted for clause, _ in clauses(notices)
             if part[0] in words(clause)}
    problems += [f'{name}{f"({member})" if member else ""} of musl is named nowhere'
                 for name, member in sorted(set(wanted) - named, key=str)]
    return problems


def check_start_files(args, notices):
    """Each start file of the C library that the map shows is named with the licence that
    its sources give it, and the exception that they add is quoted."""
    problems = []
    for path, member in linked_files(args.map):
        name = os.path.basename(path)
        wanted = [licence for pattern, licence in START_FILES.items()
                  if re.fullmatch(pattern, name)]
        if member or not wanted or \
                'glibc' not in dpkg_query('-W', '-f', '${source:Package} ${Built-Using}',
                                          package(path)[0]).stdout:
            continue
        named = [found.group(1) for clause, found in clauses(notices)
                 if found and name in words(clause)]
        if named != wanted:
            problems.append(f'{name} is named under {named}, not {wanted}')
        if 'WITH GCC-exception-2.0-note' in wanted[0] and \
                EXCEPTION_WORDS not in ' '.join(notices.split()):
            problems.append(f'the exception of {name} is not quoted')
    return sorted(set(problems))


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
    quoted = re.findall(r'from the copyright file of the Debian package (\S+)', notices)
    if not quoted:
        problems.append('the notices quote no copyright file')
    for path in sorted({f'/usr/share/doc/{name}/copyright' for name in quoted}):
        with open(path, encoding='utf-8') as f:
            if f.read().rstrip('\n') not in notices:
                problems.append(f'{path} is not quoted whole')
    return problems


def check_readme(args, notices):
    """The README fetches the sources of the libraries under the LGPL that were linked
    statically, the GNU C library's, as the package that held each was built from them; where
    none was, it fetches none and says so."""
    with open(args.readme, encoding='utf-8') as f:
        readme = f.read()
    fetched = set(re.findall(r'^    apt-get source (\S+)=(\S+)$', readme, re.M))
    problems = []
    lesser = False
    for path, _ in linked_files(args.map):
        if not re.fullmatch(r'libc\.a', os.path.basename(path)):
            continue
        name, _ = package(path)
        built = dpkg_query('-W', '-f', '${source:Package} ${source:Version}, ${Built-Using}',
                           name).stdout
        sources = set(re.findall(r'(\S+) \(= (\S+)\)', built))
        sources.add(tuple(built.split(',')[0].split()))
        # musl's libc.a is under the MIT licence.
        if 'glibc' not in {source[0] for source in sources if source}:
            continue
        lesser = True
        if not fetched & sources:
            problems.append(f'the README fetches {fetched}, none of {sources}')
    if lesser and not fetched:
        problems.append('the README fetches no source')
    if not lesser and fetched:
        problems.append(f'the README fetches {fetched}, and no library under the LGPL is linked')
    if not lesser and 'none of its code is under the LGPL' not in ' '.join(readme.split()):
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
    parser.add_argument('--map')
    parser.add_argument('--notices')
    for option in ('relink-under', 'cmake', 'build', 'target', 'relinked', 'facts'):
        parser.add_argument('--' + option)
    parser.add_argument('--program')
    parser.add_argument('--readelf', default='readelf')
    parser.add_argument('--texts')
    parser.add_argument('--suffix', default='')
    parser.add_argument('--copyrights', action='store_true')
    parser.add_argument('--readme')
    parser.add_argument('--package')
    args = parser.parse_args()
    if args.relink_under:
        return harness.results([(f'the program linked and its facts found under '
                                 f"{args.relink_under} and under C.UTF-8 give the build's facts",
                                 functools.partial(check_locales, args))], (ValueError,))
    if not args.notices or not args.map:
        parser.error('--map and --notices, or --relink-under, are needed')
    with open(args.notices, encoding='utf-8') as f:
        notices = f.read().replace('\r\n', '\n')
    checks = {'every part of others that the map shows is named, with its package and version':
              check_named,
              "the C library's start files are named with the licence of their sources":
              check_start_files,
              "musl's parts are named with the licence that its copyright file gives their "
              'sources': check_musl,
              'the program as it ships is under the licences of its own code and of every '
              'part linked in': check_stated,
              'each library that the program loads is named as the system it is for has it':
              check_loaded,
              'the notices send the reader to a README only where one ships':
              check_readme_named}
    if notices.startswith('Format: https://www.debian.org/doc/packaging-manuals/'):
        checks['each part refers to a copyright file that every system with the package '
               'has'] = check_references
    else:
        checks['the notices name no folder of the build machine'] = check_no_folders
    if args.texts:
        checks['the licence texts that the notices name ship beside them'] = check_texts
    if args.copyrights:
        checks["each package's copyright file is quoted whole"] = check_copyrights
    if args.readme:
        checks['the README fetches the sources of the libraries under the LGPL, or has none'] = \
            check_readme
    return harness.results([(title, functools.partial(check, args, notices))
                            for title, check in checks.items()], (ValueError,))

if __name__ == '__main__':
    sys.exit(main())

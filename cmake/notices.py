#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Says what a release holds of others: finds, from the linker's map of the program, every
object and library linked into it and the Debian package that each came from, and writes
from those facts alone the notices, the Debian copyright file and the bill of materials, so
that none of them can say what another does not.

Usage:
  notices.py facts --map MAP --program PROGRAM --readelf PATH --sources DIR --build DIR
                   --compiled SOURCE... --output FACTS [--system debian|other]
  notices.py text --facts FACTS --title TEXT --folder DIR [--crlf] [--suffix .txt]
  notices.py debian --facts FACTS --template COPYRIGHT_IN --licence LICENSE
                    --program PATH_IN_THE_PACKAGE --output PATH
  notices.py bom --facts FACTS --artifact PATH --version X.Y.Z --sources-tarball PATH
                 --epoch SECONDS --output PATH

The bill of materials of the source tarball itself takes no facts: --facts none.

--system says what installs the program: a Debian package (debian), whose dependencies name
the packages of the libraries that the program loads, or anything else (other), which says
only what the program asks of the system that runs it. --compiled names the program's own
sources as CMake gives them, in the folder --sources or the build folder --build, each
argument one or a CMake list of them.

facts reads the map, the program and the build machine's dpkg database, at build time, and
stops where a part comes from no package or from a library that LIBRARIES does not know:
its licence would go unsaid.
"""
import argparse
import email
import functools
import hashlib
import json
import os
import platform
import re
import subprocess
import sys
import tarfile
import tempfile
import textwrap
import time
import urllib.parse
import uuid
import zipfile

# What the project knows of each library that its programs link: the files of it that they
# link, and no others, the Debian source packages that build it (a cross tool chain's
# packages are built from the library's own source, which their Built-Using field names),
# and its licence, of which LICENCES gives the texts; a library whose parts are under
# different licences names them with their files among its parts, each with what it has of
# its own. Debian's copyright files give the notices that the parts' licences ask for; they
# ship whole, but for a licence under one of EXCEPTIONS, which asks for none. A LicenseRef-
# licence is the one of the library's Debian copyright file that has the name after
# LicenseRef-, of the paragraph of the files that from names, where the file gives it more
# than once. members gives the licence of archive members whose sources have one of their
# own, for the architectures of the library's package that match. relink names the licence
# that lets one relink the program with a changed library, where one does; everywhere, a
# package that every Debian system has, whose copyright file is the library's, where there
# is one; cpe, the vendor and product of the library's CPE, by which a scanner knows it;
# holder, who holds the copyright of its linked parts, as a Debian copyright file names
# them.
LIBRARIES = [
    {'name': 'GNU C Library', 'source': 'glibc', 'sources': r'glibc|cross-toolchain-base',
     'relink': 'LGPL-2.1-or-later', 'homepage': 'https://www.gnu.org/software/libc/',
     'everywhere': 'libc6', 'cpe': 'gnu:glibc', 'holder': 'Free Software Foundation, Inc.',
     'parts': [
         {'key': 'glibc', 'licence': 'LGPL-2.1-or-later',
          'files': r'libc\.so\.6|ld-linux[-a-z0-9_.]*\.so(\.[0-9]+)+'},
         # The start files, whose sources add to the LGPL an exception for linking them into
         # any program, which Debian's copyright file of the library does not give. crti.o and
         # crtn.o have it whole. crt1.o and its kin are made of start.S, which has it but on
         # 64-bit ARM, abi-note.c, which has it, and init.c, which has not: the LGPL's terms
         # stay for them.
         {'key': 'glibc-start', 'files': r'[SMgr]?crt1\.o',
          'licence': 'LGPL-2.1-or-later AND LGPL-2.1-or-later WITH GCC-exception-2.0-note'},
         {'key': 'glibc-init', 'files': r'crt[in]\.o', 'relink': False,
          'licence': 'LGPL-2.1-or-later WITH GCC-exception-2.0-note'}]},
    {'name': 'GCC run-time library', 'key': 'gcc', 'source': r'gcc-[0-9]+',
     'sources': r'gcc-[0-9]+(-cross)?|gcc-mingw-w64',
     'files': r'libgcc(_eh)?\.a|crt(begin|end)[ST]?\.o',
     'licence': 'GPL-3.0-or-later WITH GCC-exception-3.1',
     'relink': False, 'homepage': 'https://gcc.gnu.org/', 'everywhere': 'libgcc-s1',
     'cpe': 'gnu:gcc', 'holder': 'Free Software Foundation, Inc.'},
    {'name': 'GCC sanitizer run-time', 'key': 'libsanitizer', 'source': r'gcc-[0-9]+',
     'sources': r'gcc-[0-9]+(-cross)?', 'files': r'lib(a|ub|l|t|hwa)san(\.so(\.[0-9]+)+|_preinit\.o)',
     'licence': 'NCSA', 'relink': False, 'homepage': 'https://gcc.gnu.org/',
     'everywhere': 'libgcc-s1', 'cpe': 'gnu:gcc', 'holder': 'the LLVM contributors'},
    # Its copyright file puts the start files, made of crt/*, in the public domain; of the rest,
    # under the MIT licence, a few functions are under the BSD and ISC licences, of which the
    # program takes 32-bit ARM's memcpy, from src/string/arm/memcpy.S.
    {'name': 'musl C library', 'source': 'musl', 'sources': r'musl', 'relink': False,
     'homepage': 'https://musl.libc.org/', 'cpe': 'musl-libc:musl', 'parts': [
         {'key': 'musl', 'licence': 'MIT',
          'files': r'libc\.a',
          'members': [{'architectures': r'arm(hf|el)', 'members': r'memcpy\.lo',
                       'source': 'src/string/arm/memcpy.S', 'licence': 'BSD-2-Clause'}]},
         {'key': 'musl-start', 'files': r'[Sr]?crt1\.o|crt[in]\.o',
          'licence': 'LicenseRef-public-domain', 'from': 'crt/*'}]},
    # Its start-up code and the import stubs are in the public domain, the rest under the
    # Zope Public License, and its number formatting comes from David M. Gay's gdtoa.
    {'name': 'mingw-w64 run-time', 'key': 'mingw-w64', 'source': 'mingw-w64',
     'sources': r'mingw-w64', 'files': r'.+\.(o|a)',
     'licence': 'ZPL-2.1 AND LicenseRef-public-domain AND LicenseRef-Lucent',
     'relink': False, 'homepage': 'https://www.mingw-w64.org/',
     'cpe': 'mingw-w64:mingw-w64'},
]
# Each licence that LIBRARIES names, by its SPDX identifier: its short name in a Debian
# copyright file where that is another (a LicenseRef- is the name after LicenseRef-), and
# where Debian has its text in /usr/share/common-licenses, that text and its name. The
# notices ship those texts beside them, but for a licence under one of EXCEPTIONS, and the
# Debian copyright file refers to them.
LICENCES = {
    'MIT': {'debian': 'Expat'},
    'GPL-3.0-or-later': {'debian': 'GPL-3+', 'text': 'GPL-3',
                         'name': 'the GNU General Public License, version 3 or later'},
    'LGPL-2.1-or-later': {'debian': 'LGPL-2.1+', 'text': 'LGPL-2.1',
                          'name': 'the GNU Lesser General Public License, version 2.1 or '
                                  'later'},
    'BSD-2-Clause': {'debian': 'BSD-2-clause'}}
# The exceptions of the parts' licences, each of which lets a program that the part is linked
# into be conveyed on any terms: a licence under one of them asks for neither its text nor the
# copyright file of the part's package beside the program, and the notices quote the
# exception's words instead. glibc's are those of its start files, which Debian's copyright
# file of the library does not give; GCC's are in the copyright file of each package of GCC's
# run-time library, from their heading to the end of their last clause.
EXCEPTIONS = {
    'GCC-exception-2.0-note': {'words':
        'In addition to the permissions in the GNU Lesser General Public License, the Free '
        'Software Foundation gives you unlimited permission to link the compiled version of '
        'this file with other programs, and to distribute those programs without any '
        'restriction coming from the use of this file. (The GNU Lesser General Public '
        'License restrictions do apply in other respects; for example, they cover '
        'modification of the file, and distribution when not linked into another program.)'
        '\n\n'
        'Note that people who make modified versions of this file are not obligated to grant '
        'this special exception for their modified versions; it is their choice whether to '
        'do so. The GNU Lesser General Public License gives permission to release a modified '
        'version without this exception; this exception also makes it possible to release a '
        'modified version which carries forward this exception.'},
    'GCC-exception-3.1': {'in': r'^GCC RUNTIME LIBRARY EXCEPTION$.*?'
                                r'^requirements of the license of GCC\.$'}}
OWN_LICENCE = 'MIT'
LICENCE_TEXTS = '/usr/share/common-licenses'
# Each part of a library, by its key, with what the library says of all its parts.
LIBRARY = {part['key']: part for part in ({**library, **own} for library in LIBRARIES
                                           for own in library.get('parts', [{}]))}
OBJECT = re.compile(r'.+\.(o|obj|res)$')
# What link-time optimisation compiles of the inputs that the map names, each named for
# itself, in temporary files of the link: GCC's plugin names them ccXXXXXX.ltrans0.ltrans.o
# and ccXXXXXX.debug.temp.o (of their debugging information), LLVM's lto-llvm-XXXXXX.o.
LTO_TEMPORARY = re.compile(r'.*(\.ltrans[0-9]+\.ltrans|\.debug\.temp|/lto-llvm-\w+)\.o')


# The tools whose output is read speak the C locale's English: in any other they may speak
# the builder's language, and gettext heeds LANGUAGE in every locale but C.
C_LOCALE = {name: value for name, value in os.environ.items() if name != 'LANGUAGE'}
C_LOCALE['LC_ALL'] = 'C'


def run(command, check=True):
    return subprocess.run(command, capture_output=True, encoding='utf-8', errors='replace',
                          check=check, env=C_LOCALE)


def fail(message):
    sys.exit(f'notices: {message}')


# --- licences ---------------------------------------------------------------------------

def terms(expression):
    """The licences that an SPDX expression joins with AND: one that offers a choice stays
    whole, in brackets."""
    return [f'({expression})'] if ' OR ' in expression else expression.split(' AND ')


def joined(expressions):
    """SPDX expressions joined with AND, each licence once, where it is first named."""
    return ' AND '.join(dict.fromkeys(t for e in expressions for t in terms(e)))


def identifiers(expression):
    """The identifiers of the licences that an SPDX expression names, without exceptions."""
    words = expression.replace('(', ' ').replace(')', ' ').split()
    return [w for before, w in zip([''] + words, words)
            if w not in ('AND', 'OR', 'WITH') and before != 'WITH']


# --- the facts --------------------------------------------------------------------------

MAP_HEADING = 'Linker script and memory map'
MEMBERS_HEADING = 'Archive member included to satisfy reference by file (symbol)'


def read_map(path):
    """The objects linked whole, the archive members pulled in, and the shared libraries
    that the linker loaded, in the order of the map: each input on a line LOAD of its own,
    and each member, as archive(member), at the start of a line of the paragraph under the
    heading of the members, each found as Python's patterns find lines."""
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    inputs = [name.strip() for name in re.findall(r'^LOAD (.+)$', text, re.M)]
    objects = [n for n in inputs if OBJECT.match(n) and not LTO_TEMPORARY.fullmatch(n)]
    loaded = [n for n in inputs if re.search(r'\.so(\.[0-9]+)*$', n)]
    archives = [n for n in inputs if n.endswith('.a')]
    members = {}
    paragraphs = text.partition(MEMBERS_HEADING)[2].split('\n\n')
    for archive, member in re.findall(r'^(\S+?)\(([^()]+)\)(?:\s|$)', ''.join(paragraphs[1:2]),
                                      re.M):
        if member not in members.setdefault(archive, []):
            members[archive].append(member)
    if not objects:
        fail(f'{path} names no object: is it a linker map?')
    # A linker that speaks another language writes its headings in it, and the members that
    # it took would go unseen.
    if not re.search(f'^{MAP_HEADING}$', text, re.M):
        fail(f'{path} has no heading "{MAP_HEADING}": the linker wrote it in another '
             "language than the C locale's")
    if archives and not re.search(rf'^{re.escape(MEMBERS_HEADING)}$', text, re.M):
        fail(f'{path} loaded {len(archives)} archives, such as {archives[0]}, and has no '
             f'heading "{MEMBERS_HEADING}": the linker wrote it in another language than '
             "the C locale's")
    return objects, members, loaded


def needed(readelf, program):
    """The shared libraries and the interpreter that an ELF program loads as it starts; a
    Windows program imports DLLs of the system alone, which no package provides."""
    with open(program, 'rb') as f:
        if f.read(4) != b'\x7fELF':
            return []
    said = run([readelf, '-dlW', program]).stdout
    names = re.findall(r'\(NEEDED\)\s+Shared library: \[(.+?)\]', said)
    named = re.findall(r'Requesting program interpreter: (.+?)\]', said)
    # readelf names the interpreter's segment and the entries of the libraries in words that
    # it never translates, and what they name in words that it may: where it names fewer, it
    # spoke another language, and they would go unsaid.
    if len(named) != len(re.findall(r'^\s+INTERP\s', said, re.M)) or \
            len(names) != len(re.findall(r'\(NEEDED\)', said)):
        fail(f'{program} names the libraries {names} and the interpreter {named} as readelf '
             "says it, which did not speak the C locale's English")
    return names + named


def package_of(path):
    """The Debian binary package that holds path: dpkg knows a file by the path that it was
    unpacked to, the one that the linker names or, where the linker reached it through a
    link such as /lib of a merged /usr, the one that the link leads to."""
    for p in (os.path.normpath(path), os.path.realpath(path)):
        found = run(['dpkg-query', '-S', p], check=False)
        # dpkg names a diversion of the path on a line of its own.
        holders = [line for line in found.stdout.splitlines()
                   if not re.match(r'(local )?diversion ', line)]
        # A package installed for more than one architecture, such as musl-dev:arm64 beside
        # musl-dev:amd64, is known by its architecture too.
        if found.returncode == 0 and holders:
            return holders[0].split(': ')[0].split(',')[0].strip(), p
    return None, os.path.normpath(path)


FIELDS = ('Package', 'Architecture', 'Version', 'source:Package', 'source:Version',
          'Maintainer', 'Homepage', 'Built-Using')


# Many parts of the program come from one package.
@functools.lru_cache(maxsize=None)
def package_facts(package):
    line = run(['dpkg-query', '-W', '-f', '\t'.join(f'${{{f}}}' for f in FIELDS) + '\n',
                package]).stdout
    return dict(zip(FIELDS, line.rstrip('\n').split('\t')))


def library_of(file_name, package):
    for library in LIBRARY.values():
        if re.fullmatch(library['files'], file_name) and \
                re.fullmatch(library['sources'], package['source:Package']):
            return library
    fail(f"{file_name} of the package {package['Package']} (source "
         f"{package['source:Package']}) is linked in, and cmake/notices.py does not know "
         'its licence: add its library to LIBRARIES')


def library_source(library, package):
    """The Debian source package and version that the library's code was built from."""
    for entry in package['Built-Using'].split(','):
        found = re.match(r'\s*(\S+) \(= (\S+)\)', entry)
        if found and re.fullmatch(library['source'], found.group(1)):
            return found.group(1), found.group(2)
    return package['source:Package'], package['source:Version']


def own_sources(compiled, top, build):
    """The files of the project that the program is compiled from, each with its SHA-256: the
    sources that CMake names of its target and libraries, in the folder top, but for those
    that configuring made in the build folder, which name their templates beside them."""
    paths = set()
    for given in (path for names in compiled for path in names.split(';') if path):
        path = os.path.join(top, given)
        if not os.path.realpath(path).startswith(os.path.join(os.path.realpath(build), '')):
            paths.add(os.path.relpath(path, top))
    return [{'path': path, 'sha256': sha256(os.path.join(top, path))} for path in sorted(paths)]


def facts(args):
    objects, members, loaded = read_map(args.map)
    parts = [(o, None, 'static') for o in objects if os.path.isabs(o)]
    parts += [(a, names, 'static') for a, names in members.items() if os.path.isabs(a)]
    for name in needed(args.readelf, args.program):
        # The linker may have loaded a library by its development link (libasan.so for
        # libasan.so.8): the file that the program loads is the one the link leads to.
        # The interpreter is named by the path it has on the system that runs the program;
        # a cross tool chain's linker loaded it from its own folder, where it is of a
        # package of the build machine.
        paths = [p for p in loaded if os.path.basename(p) == os.path.basename(name)]
        paths += [os.path.realpath(p) for p in loaded
                  if os.path.basename(os.path.realpath(p)).startswith(os.path.basename(name))]
        if not paths:
            fail(f'the program loads {name}, which the linker did not load')
        parts.append((paths[0], None, 'dynamic', name))
    parts = [part if len(part) == 4 else part + (None,) for part in parts]
    components, owns = {}, {}
    for path, names, linkage, called in parts:
        package_name, known_as = package_of(path)
        file_name = os.path.basename(path)
        if package_name:
            package = package_facts(package_name)
        else:
            # A library of the builder's own, relinked as the LGPL allows: named by its path.
            package = dict.fromkeys(FIELDS, '')
            package.update({'Package': 'unpackaged',
                            'Version': 'unknown', 'Architecture': 'unknown',
                            'Maintainer': 'the builder <builder@localhost.invalid>'})
            library = [lib for lib in LIBRARY.values() if re.fullmatch(lib['files'], file_name)]
            if not library:
                fail(f'{path} is linked into the program, and neither is it of a Debian '
                     'package nor of a library that cmake/notices.py knows')
            package['source:Package'] = re.sub(r'[|(].*', '', library[0]['sources'])
        library = library_of(file_name, package)
        key = (package['Package'] if package_name else os.path.dirname(known_as), linkage,
               library['key'])
        if key not in components:
            source, source_version = library_source(library, package)
            own = f"/usr/share/doc/{package['Package'].split(':')[0]}/copyright"
            if package_name and not os.path.isfile(own):
                fail(f"{package['Package']} has no {own}")
            components[key] = {
                'library': library['name'], 'key': library['key'],
                'licence': library['licence'], 'holder': library.get('holder'),
                'relink': library['relink'] if linkage == 'static' else False,
                'homepage': library['homepage'],
                'provider': 'debian' if package_name else 'builder',
                'package': package['Package'].split(':')[0],
                'architecture': package['Architecture'], 'version': package['Version'],
                'package_source': package['source:Package'],
                'package_source_version': package['source:Version'],
                'source': source, 'source_version': source_version,
                'upstream_version': upstream(source_version),
                'maintainer': package['Maintainer'],
                'copyright': own if package_name else None,
                'quoted': own if package_name else None,
                'folder': None if package_name else os.path.dirname(known_as),
                'linkage': linkage, 'part_licences': [], 'parts': []}
            owns[key] = own if package_name else None
            if package_name:
                on_the_system(components[key], library, args.system)
        part = {'file': called or known_as}
        if names is not None:
            part['members'] = names
            for rule in library.get('members', []):
                if re.fullmatch(rule['architectures'], package['Architecture']):
                    for member in names:
                        if re.fullmatch(rule['members'], member):
                            components[key]['part_licences'].append(
                                {'part': f'{file_name}({member})', 'source': rule['source'],
                                 'licence': rule['licence']})
        # The loader is the interpreter, and may be a needed library as well: it is named by
        # the path that the program gives it.
        known = components[key]['parts']
        if linkage == 'dynamic':
            known[:] = [p for p in known
                        if os.path.basename(p['file']) != os.path.basename(part['file'])
                        or os.path.isabs(p['file'])]
            if any(os.path.basename(p['file']) == os.path.basename(part['file'])
                   for p in known):
                continue
        if part not in known:
            known.append(part)
    # A component's licence is its library's with those of the members that have their own;
    # the texts of its LicenseRef- licences are those of its package's copyright file. Its
    # licences but those under an exception name the texts and the copyright file that ship.
    for key, c in components.items():
        c['licence'] = joined([c['licence']] + [p['licence'] for p in c['part_licences']])
        asking = [t for t in terms(c['licence']) if t.partition(' WITH ')[2] not in EXCEPTIONS]
        c['texts'] = list(dict.fromkeys(
            LICENCES[i]['text'] for t in asking for i in identifiers(t)
            if 'text' in LICENCES.get(i, {})))
        c['quoted'] = c['quoted'] if asking else None
        c['exceptions'] = {e: exception_words(e, owns[key]) for e in exceptions_of([c])}
        c['licence_texts'] = {
            i: licence_text(owns[key], i[len('LicenseRef-'):], LIBRARY[c['key']].get('from'))
            for i in identifiers(c['licence']) if i.startswith('LicenseRef-') and owns[key]}
    components = sorted(components.values(),
                        key=lambda c: (c['linkage'] != 'static', c['library'], c['package']))
    # The program ships with its own code and the code of others linked into it, and is under
    # all of their licences; what it loads as it starts is not in it.
    result = {'program': os.path.basename(args.program),
              'own_licence': OWN_LICENCE,
              'licence': joined([OWN_LICENCE] + [c['licence'] for c in components
                                                 if c['linkage'] == 'static']),
              'distribution': distribution(),
              'own_sources': own_sources(args.compiled, args.sources, args.build),
              'components': components}
    write(args.output, json.dumps(result, indent=1) + '\n')


def distribution():
    """The distribution of the build machine, whose packages the parts come from, as
    os-release names it: {'id': 'debian', 'release': '12'}."""
    try:
        said = platform.freedesktop_os_release()
    except OSError:
        said = {}
    release = said.get('VERSION_ID') or said.get('VERSION_CODENAME')
    if not said.get('ID') or not release:
        fail('os-release names no distribution and release of the build machine, which the '
             "purls of the packages name")
    return {'id': said['ID'], 'release': release}


def exception_words(exception, path):
    """The words of an exception, as the notices quote them: glibc's, those of EXCEPTIONS, in
    lines of at most 80 columns; GCC's, those of the copyright file at path."""
    if 'words' in EXCEPTIONS[exception]:
        return '\n\n'.join(wrapped(p.split(), '') for p in
                            EXCEPTIONS[exception]['words'].split('\n\n'))
    with open(path or os.devnull, encoding='utf-8') as f:
        found = re.search(EXCEPTIONS[exception]['in'], f.read(), re.M | re.S)
    if not found:
        fail(f'{path or "no copyright file"} gives no words of the exception {exception}')
    return found.group(0)


def licence_text(path, short, files=None):
    """The text of a licence that a machine-readable Debian copyright file gives by its short
    name: in a paragraph of its own or in the first paragraph of files under it; of the files
    that the pattern files names, where it is given. Each paragraph's fields, with their
    further lines, are read as Python's reader of mail headers reads them."""
    with open(path, encoding='utf-8') as f:
        paragraphs = [email.message_from_string(p) for p in f.read().split('\n\n')]
    found = [p for p in paragraphs if (p['License'] or '').split('\n')[0].strip() == short
             and (not files or files in (p['Files'] or '').split())]
    if not found:
        fail(f'{path} gives no text of the licence {short}' + (f' for {files}' if files else ''))
    # A paragraph of the licence alone has no Files, nor the Format of the header.
    body = sorted(found, key=lambda p: 'Files' in p or 'Format' in p)[0]['License']
    return '\n'.join('' if line[1:] == '.' else line[1:] for line in body.split('\n')[1:])


def upstream(version):
    """The version that a Debian version was made from: without its epoch and revision."""
    return re.sub(r'^[0-9]+:|-[^-]*$', '', version)


def on_the_system(component, library, system):
    """A component as the system that the package is for names it. A library that the
    program loads is that of the system that runs it: a Debian package names it by the
    package that it depends on, which a cross tool chain's package is a copy of, with the
    version of the source that it was built from; any other system by the name that the
    program asks for alone. A Debian package refers to the copyright file that every Debian
    system has where its text is that of the part's own package."""
    cross = re.fullmatch(r'(.+)-([a-z0-9]+)-cross', component['package'])
    if component['linkage'] == 'dynamic':
        component['built_with'] = f"{component['package']} {component['version']}"
        if system != 'debian':
            component.update(provider='system', package=None, architecture=None, version=None,
                             maintainer=None, copyright=None, quoted=None)
            return
        if cross:
            component.update(package=cross.group(1), architecture=cross.group(2),
                             version=component['source_version'])
        component['copyright'] = f"/usr/share/doc/{component['package']}/copyright"
        return
    everywhere = library.get('everywhere')
    if system == 'debian' and everywhere:
        theirs = f'/usr/share/doc/{everywhere}/copyright'
        if os.path.isfile(theirs):
            with open(component['quoted'], 'rb') as ours, open(theirs, 'rb') as other:
                if ours.read() == other.read():
                    component['copyright'] = theirs


# --- what the facts say ------------------------------------------------------------------

def load(path):
    with open(path, encoding='utf-8') as f:
        return json.load(f)


def write(path, text, crlf=False):
    if crlf:
        text = text.replace('\r\n', '\n').replace('\n', '\r\n')
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write(text)


def wrapped(words, indent):
    """Words in lines of fewer than 80 columns, each line indented, as textwrap fills them,
    but for a word too long for a line, which keeps a line of its own, and a hyphen, at which
    no line breaks."""
    return textwrap.fill(' '.join(words), width=79, initial_indent=indent,
                         subsequent_indent=indent, break_long_words=False,
                         break_on_hyphens=False)


def part_names(component, base=True):
    """Each file of the component, and of an archive each member that was linked."""
    names = []
    for part in component['parts']:
        name = os.path.basename(part['file']) if base else part['file']
        if 'members' in part:
            names.append(f"{name}: " + ' '.join(part['members']))
        else:
            names.append(name)
    return names


def quoted_package(component):
    """The Debian package whose copyright file the notices quote for the component."""
    return re.fullmatch(r'/usr/share/doc/([^/]+)/copyright', component['quoted']).group(1)


def exceptions_of(components):
    """The exceptions of the components' licences whose words the notices give."""
    return sorted({e for c in components for e in re.findall(r'WITH (\S+)', c['licence'])
                   if e in EXCEPTIONS})


def texts_of(fact):
    return sorted({text for c in fact['components'] for text in c['texts']})


def apt_source_lines(fact):
    """The lines that fetch the sources of each library that the LGPL lets one relink."""
    lines = []
    for c in fact['components']:
        if c['relink'] and c['source_version']:
            line = f"    apt-get source {c['source']}={c['source_version']}"
            if line not in lines:
                lines.append(line)
    return lines


def text(args):
    """THIRD-PARTY-NOTICES and the licence texts that it names, into a release's folder."""
    fact = load(args.facts)
    suffix = args.suffix
    notices = f'THIRD-PARTY-NOTICES{suffix}'
    out = [args.title, '=' * len(args.title), '',
           wrapped((f"{fact['program']}'s own code is under the MIT licence (LICENSE{suffix})."
                    ' The program also holds code of others, which its build took from these'
                    ' Debian packages; each part is named as the linker found it.' +
                    (' As it starts, it loads the libraries named below of the system that'
                     ' runs it, which the package does not hold.'
                     if any(c['provider'] == 'system' for c in fact['components']) else ''))
                   .split(), ''),
           '',
           "The program as it ships, its own code and the code of others linked into it, is",
           "under, in SPDX's words,", f"    {fact['licence']}", '']
    relinked = {c['library']: c for c in fact['components'] if c['relink']}
    for library, c in relinked.items():
        texts = ', '.join(t + suffix for t in c['texts'])
        # An RPM holds no README: the notices say how.
        out += [wrapped(f'The {library} is linked into the program, and its parts under'
                        f" {c['relink']} ({texts}) are free software that you may change, and"
                        ' relink the program with your changed library: build it from the'
                        " release's source tarball, as its README.md says, with the folder DIR"
                        ' of your changed files given to the linker first'
                        ' (-DCMAKE_EXE_LINKER_FLAGS="-B DIR -L DIR"); the sources of the'
                        ' library are those that Debian gives with'.split(), ''),
                ''] + apt_source_lines(fact) + ['']
    for c in fact['components']:
        how = 'linked in statically' if c['linkage'] == 'static' else 'loaded as it starts'
        out.append(f"The {c['library']}, {how}")
        if c['provider'] == 'debian':
            out += [f"    from the Debian package {c['package']} {c['version']} "
                    f"({c['architecture']}),",
                    f"    built from the source package {c['source']} {c['source_version']}" +
                    (f" by {c['package_source']} {c['package_source_version']}"
                     if c['package_source'] != c['source'] else '')]
        elif c['provider'] == 'system':
            out += ['    not in the package: the system that runs the program provides it;',
                    f"    this build linked against {c['source']} {c['upstream_version']}"]
        else:
            out.append(f"    from {c['folder']}, which no Debian package holds")
        out.append(f"    licence: {c['licence']}")
        for p in c['part_licences']:
            out.append(f"    licence of {p['part']}, made of {p['source']}: {p['licence']}")
        for ref in c['licence_texts']:
            made_of = LIBRARY[c['key']].get('from')
            out.append(f"    {ref}: the licence {ref[len('LicenseRef-'):]} of the copyright "
                       'file below' + (f', which gives it {made_of}, the sources of these parts'
                                       if made_of else ''))
        if c['texts']:
            out.append(f"    licence text: {', '.join(t + suffix for t in c['texts'])}")
        for exception in exceptions_of([c]):
            out.append(f'    licence exception: {exception}, quoted below')
        if c['quoted']:
            out.append('    copyright and notices: below, from the copyright file of the '
                       f"Debian package {quoted_package(c)}")
        # A part is named by its file alone: where the build machine kept it says nothing
        # on the system that the release is for.
        out.append('    parts:')
        for name in part_names(c):
            out.append(wrapped(name.split(' '), '        '))
        out.append('')
    quoted = set()
    for c in fact['components']:
        for exception, words in c['exceptions'].items():
            if exception in quoted:
                continue
            quoted.add(exception)
            heading = f'{exception}, in the words of ' + (
                'the sources of the parts under it' if 'words' in EXCEPTIONS[exception] else
                f"the copyright file of {c['package']}")
            out += ['', heading, '-' * len(heading), '', words, '']
    quoted = set()
    for c in fact['components']:
        if not c['quoted']:
            continue
        # Each package's copyright file is quoted once, whatever it provides.
        heading = f"{quoted_package(c)} {c['version']}: its copyright file"
        if heading in quoted:
            continue
        quoted.add(heading)
        with open(c['quoted'], encoding='utf-8') as f:
            body = f.read()
        out += ['', heading, '-' * len(heading), '', body.rstrip('\n'), '']
    write(os.path.join(args.folder, notices), '\n'.join(out) + '\n', args.crlf)
    for name in texts_of(fact):
        with open(os.path.join(LICENCE_TEXTS, name), encoding='utf-8') as f:
            write(os.path.join(args.folder, name + suffix), f.read(), args.crlf)


def debian(args):
    """The DEP-5 copyright file: the project's own files; the program, under the licences of
    its own code and of each part of other packages linked into it; a paragraph for each of
    those parts, named by its file, with its licence; and in the header what the program
    loads of other packages as it starts."""
    fact = load(args.facts)
    with open(args.licence, encoding='utf-8') as f:
        licence = f.read()
    licence = re.sub(r'^MIT License\n\nCopyright [^\n]*\n\n', '', licence).rstrip('\n')
    body = '\n'.join(' ' + line if line else ' .' for line in licence.split('\n'))
    linked = [c for c in fact['components'] if c['linkage'] == 'static']
    loaded = [c for c in fact['components'] if c['linkage'] == 'dynamic']
    for c in linked:
        if not c['holder']:
            fail(f"LIBRARIES names no holder of the copyright of the {c['library']}, which "
                 'the Debian copyright file names')

    def see(c):
        return f"(see {c['copyright']})"
    loads = [f"{', '.join(part_names(c))} of {c['package']}, the package that it depends on, "
             f"part of the {c['library']} ({c['source']} {c['upstream_version']}, which this "
             f"build linked against as Debian's source package {c['source']} "
             f"{c['source_version']}), under {c['licence']} {see(c)}" for c in loaded]
    sentence = ('The program holds code of other packages besides its own, which the linker '
                f'put into it: the paragraph of {args.program} names the licences of all that '
                'it holds, and a paragraph of each part below names the part by its file.')
    if loads:
        sentence += ' As it starts, it loads ' + '; '.join(loads) + \
            ', which this package does not hold.'
    parts = []
    for c in linked:
        # A cross tool chain's package is of the build machine alone: what it holds is
        # named by the Debian source package that the target's own packages come from too.
        if c['package'].endswith('-cross'):
            origin = f"of Debian's source package {c['source']} {c['source_version']}"
        else:
            origin = (f"of {c['package']} {c['version']} (source {c['source']} "
                      f"{c['source_version']})")
        comment = f"Linked into {args.program}: {origin}, part of the {c['library']} {see(c)}."
        for p in c['part_licences']:
            comment += f" Of them, {p['part']}, made of {p['source']}, is under {p['licence']}."
        parts.append('\n'.join([wrapped(['Files:'] + part_files(c), ' ').lstrip(' '),
                                f"Copyright: {c['holder']}",
                                f"License: {debian_licence(c['licence'])}",
                                wrapped(['Comment:'] + comment.split(), ' ').lstrip(' ')]))
    licences = []
    for c in linked:
        for term in terms(c['licence']):
            paragraph = f'License: {debian_licence(term)}\n{debian_licence_text(term)}'
            if debian_licence(term) != 'Expat' and paragraph not in licences:
                licences.append(paragraph)
    holders = list(dict.fromkeys(c['holder'] for c in linked))
    with open(args.template, encoding='utf-8') as f:
        template = f.read()
    filled = {'@LOADED@': wrapped(['Comment:'] + sentence.split(), ' ').lstrip(' '),
              '@PROGRAM@': args.program, '@PROGRAM_LICENCE@': debian_licence(fact['licence']),
              '@HOLDERS@': ''.join('\n ' + h for h in holders),
              '@PARTS@': ''.join('\n\n' + p for p in parts), '@LICENSE_BODY@': body,
              '@LICENCES@': ''.join('\n\n' + p for p in licences)}
    for placeholder, value in filled.items():
        if placeholder not in template:
            fail(f'{args.template} has no {placeholder}')
        template = template.replace(placeholder, value)
    write(args.output, template)


def part_files(component):
    """The component's parts as a Debian copyright file's paragraph names them: each file,
    and of an archive each member that was linked, as the linker writes it."""
    return [f"{os.path.basename(p['file'])}({m})" if 'members' in p else
            os.path.basename(p['file'])
            for p in component['parts'] for m in p.get('members', [None])]


def debian_licence(expression):
    """An SPDX expression in the words of a Debian copyright file: its short names, each
    exception as "with NAME exception", and "and" and "or"."""
    def said(found):
        if found.group(1):
            return found.group(1).lower()
        name = found.group(2)
        name = name[len('LicenseRef-'):] if name.startswith('LicenseRef-') else \
            LICENCES.get(name, {}).get('debian', name)
        return name + (f' with {found.group(3)} exception' if found.group(3) else '')
    return re.sub(r'\b(AND|OR)\b|([A-Za-z0-9.+-]+)(?: WITH ([A-Za-z0-9.+-]+))?', said,
                  expression)


def debian_licence_text(term):
    """The text of a Debian copyright file's paragraph of one licence, with its exception:
    where Debian has the licence's text, a reference to it; the exception in the words of its
    sources, where the project has them; else the copyright files of the parts give them."""
    found = re.fullmatch(r'([A-Za-z0-9.+-]+)(?: WITH ([A-Za-z0-9.+-]+))?', term)
    if not found:
        fail(f'{term} is not one licence, with or without an exception')
    identifier, exception = found.groups()
    known = LICENCES.get(identifier, {})
    paragraphs = [f"The parts under it are free software under {known['name']}. On Debian "
                  'systems, the complete text of the licence is in '
                  f"{LICENCE_TEXTS}/{known['text']}." if 'text' in known else
                  'Its words are those of the copyright file that the paragraphs of the parts '
                  'under it refer to.']
    if 'words' in EXCEPTIONS.get(exception, {}):
        paragraphs += [f'{exception}, in the words of the sources of the parts under it:'] + \
            EXCEPTIONS[exception]['words'].split('\n\n')
    elif exception:
        paragraphs.append(f'The words of the exception {exception} are in the copyright file '
                          'that the paragraphs of the parts under it refer to.')
    return '\n .\n'.join(wrapped(p.split(), ' ') for p in paragraphs)


def bom(args):
    """A CycloneDX 1.7 bill of materials of one artifact: the artifact with its SHA-256, its
    purl and its licence, each file that it holds with its SHA-256, the program among them,
    the program's own sources, each package whose parts are linked into the program, with
    those parts, and each that it loads, which the artifact does not hold: a dependency, by
    the range of versions that the package accepts. The texts of the LicenseRef- licences
    are the components' evidence. A purl names one file: the artifact's names its kind and
    what tells it from the others, and the program's is the artifact's with its path there."""
    fact = load(args.facts) if args.facts != 'none' else \
        {'program': None, 'licence': OWN_LICENCE, 'own_sources': [], 'components': []}
    name = os.path.basename(args.artifact)
    version = args.version
    artifact_sum = sha256(args.artifact)
    sources_sum = sha256(args.sources_tarball)
    sources_name = os.path.basename(args.sources_tarball)
    authors = {'name': 'the glyphrotator authors',
               'contact': [{'email': 'maintainers@glyphrotator.invalid'}]}
    own = {'type': 'file', 'bom-ref': 'sources', 'name': sources_name, 'version': version,
           'purl': artifact_purl(args.sources_tarball, version), 'supplier': authors,
           'hashes': [{'alg': 'SHA-256', 'content': sources_sum}],
           'licenses': [{'license': {'id': OWN_LICENCE}}],
           'components': [{'type': 'file', 'bom-ref': f"sources/{s['path']}",
                           'name': s['path'],
                           'hashes': [{'alg': 'SHA-256', 'content': s['sha256']}]}
                          for s in fact.get('own_sources', [])]}
    components = [own] if name != sources_name else []
    depends = []
    held = artifact_files(args.artifact)
    distro = fact.get('distribution')
    packages, linked_texts = {}, {}
    for c in fact['components']:
        packages.setdefault(ref(c, distro), []).append(c)
        if c['linkage'] == 'static':
            linked_texts.update(c['licence_texts'])
    own_purl = artifact_purl(args.artifact, version)
    if fact.get('program'):
        shipped = [f for f in held if os.path.basename(f) == fact['program']]
        if len(shipped) != 1:
            fail(f"{name} holds {len(shipped)} files named {fact['program']}, not one")
        # The program holds its own code and what is linked into it, as the artifact does.
        program = {'type': 'application', 'bom-ref': 'program', 'name': fact['program'],
                   'version': version, 'purl': f'{own_purl}#{escaped(shipped[0], safe="/")}',
                   'supplier': authors,
                   'hashes': [{'alg': 'SHA-256', 'content': held.pop(shipped[0])}],
                   'licenses': [{'expression': fact['licence']}],
                   'properties': [{'name': 'glyphrotator:file', 'value': shipped[0]}]}
        if linked_texts:
            program['evidence'] = licence_evidence(linked_texts)
        components.insert(0, program)
        depends.append({'ref': 'program', 'dependsOn': ['sources', *packages]})
    components += [{'type': 'file', 'bom-ref': f'artifact/{path}', 'name': path,
                    'hashes': [{'alg': 'SHA-256', 'content': held[path]}]}
                   for path in sorted(held)]
    for at, group in packages.items():
        c = group[0]
        common = {
            'licenses': [{'expression': joined(g['licence'] for g in group)}],
            'externalReferences': [{'type': 'website', 'url': url}
                                   for url in dict.fromkeys(g['homepage'] for g in group)]}
        description = ' and '.join(dict.fromkeys(g['library'] for g in group))
        copyrights = [{'name': 'glyphrotator:copyright', 'value': path}
                      for path in dict.fromkeys(g['copyright'] for g in group) if path]
        if c['linkage'] == 'dynamic':
            # What the program loads is the system's, which the artifact does not hold: a
            # scanner is told the versions that the package accepts, not the one that the
            # build machine had.
            library = {
                'type': 'library', 'bom-ref': at, 'name': c['package'] or c['source'],
                'isExternal': True, 'description': description,
                'versionRange': version_range(args.artifact, c['package'],
                                              [p for g in group for p in g['parts']])}
            if c['provider'] == 'debian':
                library.update(purl=at, supplier=DEBIAN)
            library.update(common)
            library['properties'] = [
                {'name': 'glyphrotator:linkage', 'value': c['linkage']},
                {'name': 'glyphrotator:built-against',
                 'value': f"{c['source']} {c['upstream_version']}"},
                {'name': 'glyphrotator:built-with', 'value': c['built_with']}, *copyrights] + \
                [{'name': 'glyphrotator:part', 'value': n}
                 for g in group for n in part_names(g, base=False)]
            components.append(library)
            continue
        maintainer = re.match(r'(.*?)\s*<(.+)>', c['maintainer'])
        library = {
            'type': 'library', 'bom-ref': at, 'name': c['package'], 'version': c['version'],
            'description': description,
            'supplier': dict(DEBIAN, contact=[{'name': maintainer.group(1),
                                               'email': maintainer.group(2)}])}
        if c['provider'] == 'debian':
            # A scanner knows the library by the source package that it was built from, which
            # a cross tool chain's package names in its Built-Using field, and by its CPE.
            library.update(
                purl=at,
                pedigree={'ancestors': [{
                    'type': 'library', 'name': c['source'], 'version': c['source_version'],
                    'purl': f"pkg:deb/{distro['id']}/{c['source']}@"
                            f"{escaped(c['source_version'])}?arch=source&distro="
                            f"{distro['id']}-{distro['release']}"}]})
            if LIBRARY[c['key']].get('cpe'):
                library['cpe'] = f"cpe:2.3:a:{LIBRARY[c['key']]['cpe']}:" \
                    f"{cpe_escaped(c['upstream_version'])}:*:*:*:*:*:*:*"
        library.update(common)
        library['properties'] = [
            {'name': 'glyphrotator:linkage', 'value': c['linkage']},
            {'name': 'glyphrotator:source-package',
             'value': f"{c['source']} {c['source_version']}"},
            # A library of the builder's own has no copyright file.
            *copyrights]
        library['components'] = [part for g in group for part in parts(g, at)]
        texts = {ref: text for g in group for ref, text in g['licence_texts'].items()}
        if texts:
            library['evidence'] = licence_evidence(texts)
        components.append(library)
    # The artifact holds the program's own code and what is linked into it, and is under
    # their licences, as the notices say.
    top = {'type': 'file', 'bom-ref': 'artifact', 'name': name, 'version': version,
           'purl': own_purl, 'supplier': authors,
           'hashes': [{'alg': 'SHA-256', 'content': artifact_sum}],
           'licenses': [{'expression': fact['licence']}]}
    if linked_texts:
        top['evidence'] = licence_evidence(linked_texts)
    document = {
        'bomFormat': 'CycloneDX', 'specVersion': '1.7',
        'serialNumber': f'urn:uuid:{uuid.uuid5(uuid.NAMESPACE_URL, name + artifact_sum)}',
        'version': 1,
        'metadata': {'timestamp': time.strftime('%Y-%m-%dT%H:%M:%SZ',
                                                time.gmtime(int(args.epoch))),
                     'tools': {'components': [{'type': 'application',
                                               'name': 'glyphrotator cmake/notices.py',
                                               'version': version}]},
                     'component': top, 'supplier': authors},
        'components': components,
        'dependencies': ([{'ref': 'artifact', 'dependsOn': ['program']}]
                         if fact.get('program') else []) + depends}
    write(args.output, json.dumps(document, indent=1) + '\n')


def parts(component, at):
    """The files of a package that the linker put into the program, each under the licence of
    its part of the library, with the archive members that it gave and the licences of those
    that have their own: each is its package's purl at, with its path in the package."""
    found = []
    for part in component['parts']:
        path = part['file'].lstrip('/')
        named = {'type': 'file', 'bom-ref': f'{at}#{escaped(path, safe="/")}', 'name': path}
        if component['provider'] == 'debian':
            named['purl'] = named['bom-ref']
        named['licenses'] = [{'expression': component['licence']}]
        properties = []
        if 'members' in part:
            properties.append({'name': 'glyphrotator:members',
                               'value': ' '.join(part['members'])})
        for p in component['part_licences']:
            if p['part'].startswith(os.path.basename(path) + '('):
                properties.append({'name': 'glyphrotator:licence-of', 'value':
                                   f"{p['part']}, made of {p['source']}: {p['licence']}"})
        if properties:
            named['properties'] = properties
        if component['licence_texts']:
            named['evidence'] = licence_evidence(component['licence_texts'])
        found.append(named)
    return found


DEBIAN = {'name': 'Debian', 'url': ['https://www.debian.org/']}
# The namespace of the purls of glyphrotator's own packages: the vendor's name.
VENDOR = 'glyphrotator'
# The commands that give a package's name, version and architecture, by the package's kind.
PACKAGE_FIELDS = {
    '.deb': ['dpkg-deb', '--show', '--showformat', '${Package} ${Version} ${Architecture}'],
    '.rpm': ['rpm', '-qp', '--queryformat', '%{NAME} %{VERSION}-%{RELEASE} %{ARCH}']}
# The comparisons of a Debian package's dependency, as a version range of vers writes them.
RELATIONS = {'>=': '>=', '<=': '<=', '>>': '>', '<<': '<', '=': ''}


def version_range(artifact, package, parts):
    """The versions of a library that the program loads which the package accepts, as a
    version range of vers: those that a Debian package's dependencies on the library's
    package give; of an RPM, those from the newest version of the C library's symbols that
    it requires."""
    if artifact.endswith('.deb'):
        ranges = []
        for entry in run(['dpkg-deb', '--field', artifact, 'Depends']).stdout.split(','):
            found = re.fullmatch(r'\s*([^\s:(]+)(?::\S+)?\s*(?:\((\S+)\s*(\S+)\))?\s*', entry)
            if found and found.group(1) == package:
                ranges.append(RELATIONS[found.group(2)] + found.group(3) if found.group(2)
                              else '*')
        if not ranges:
            fail(f"{artifact} does not depend on {package}, which its program "
                 'loads')
        return 'vers:deb/' + '|'.join(ranges)
    if artifact.endswith('.rpm'):
        try:
            requires = run(['rpm', '-qp', '--requires', artifact]).stdout
        except (OSError, subprocess.CalledProcessError) as error:
            fail(f'rpm cannot read the requirements of {artifact} ({error}): install the '
                 'package rpm')
        versions = [tuple(int(n) for n in v.split('.')) for part in parts
                    for v in re.findall(rf'^{re.escape(os.path.basename(part["file"]))}'
                                        r'\(GLIBC_([0-9.]+)\)', requires, re.M)]
        return 'vers:rpm/' + ('>=' + '.'.join(str(n) for n in max(versions))
                              if versions else '*')
    fail(f"{artifact} is a package of which cmake/notices.py does not know the dependencies")


def licence_evidence(texts):
    """The texts of LicenseRef- licences, as a component's evidence of its licences."""
    return {'licenses': [{'license': {'name': name, 'text': {'contentType': 'text/plain',
                                                             'content': text}}}
                         for name, text in sorted(texts.items())]}


def ref(component, distro):
    """A component's reference in the bill: its package's purl, which stands once in a bill
    for all of the libraries that the package gives the program; where it has none, who
    provides it, with its linkage and library."""
    if component['provider'] == 'debian':
        return purl(component, distro)
    return f"{component['provider']}#{component['linkage']}-{component['key']}"


def artifact_purl(path, version):
    """The purl of an artifact, of its kind: a Debian package's and an RPM's with the name,
    version and architecture that each gives itself, as PACKAGE_FIELDS asks them, in the
    namespace of their vendor; any other artifact's with the release's version and its file
    name."""
    kind = os.path.splitext(path)[1]
    if kind in PACKAGE_FIELDS:
        name, version, architecture = run(PACKAGE_FIELDS[kind] + [path]).stdout.split()
        return (f'pkg:{kind[1:]}/{VENDOR}/{name}@{escaped(version)}'
                f'?arch={escaped(architecture)}')
    return (f'pkg:generic/{VENDOR}@{escaped(version)}'
            f'?file_name={escaped(os.path.basename(path))}')


# A purl's version or qualifier value, with the characters that it may not hold
# percent-encoded, as urllib quotes them; a path as its subpath, each segment so (safe='/').
escaped = functools.partial(urllib.parse.quote, safe='')


def cpe_escaped(text):
    """A CPE's version, with the characters that the formatted string quotes quoted."""
    return re.sub(r'([^A-Za-z0-9._-])', r'\\\1', text)


def purl(component, distro):
    """A Debian package's purl, as scanners read them: its architecture, the distribution
    and release, and the source package that it was built from, in the qualifiers' order.
    The package of a library that the program loads is the one of the system that runs it,
    at whatever version and of whatever release: its purl names its architecture alone."""
    if component['linkage'] == 'dynamic':
        return (f"pkg:deb/{distro['id']}/{component['package']}"
                f"?arch={escaped(component['architecture'])}")
    return (f"pkg:deb/{distro['id']}/{component['package']}@{escaped(component['version'])}"
            f"?arch={escaped(component['architecture'])}"
            f"&distro={distro['id']}-{escaped(distro['release'])}"
            f"&upstream={escaped(component['source'] + '@' + component['source_version'])}")


def artifact_files(path):
    """The files that an artifact holds, {path in it: SHA-256}: the members of a tarball or a
    ZIP, as Python reads them; what a Debian package or an RPM installs, or an installer,
    as dpkg-deb, rpm2cpio and cpio, or msiextract unpack them."""
    if path.endswith('.tar.gz'):
        with tarfile.open(path) as archive:
            return {m.name: digest(archive.extractfile(m).read()) for m in archive if m.isfile()}
    if path.endswith('.zip'):
        with zipfile.ZipFile(path) as archive:
            return {i.filename: digest(archive.read(i)) for i in archive.infolist()
                    if not i.is_dir()}
    # Each command, with the package that has it, takes what the one before it wrote.
    given = os.path.abspath(path)
    unpack = {'.deb': [('dpkg', ['dpkg-deb', '--extract', given, '.'])],
              '.rpm': [('rpm2cpio', ['rpm2cpio', given]),
                       ('cpio', ['cpio', '--extract', '--make-directories', '--quiet'])],
              '.msi': [('msitools', ['msiextract', '--directory', '.', given])]}
    if os.path.splitext(path)[1] not in unpack:
        fail(f'{path} is an artifact of a kind whose files cmake/notices.py cannot read')
    with tempfile.TemporaryDirectory() as folder:
        given = b''
        for package, command in unpack[os.path.splitext(path)[1]]:
            try:
                given = subprocess.run(command, input=given, capture_output=True, check=True,
                                       cwd=folder).stdout
            except (OSError, subprocess.CalledProcessError) as error:
                fail(f'{command[0]} cannot unpack {path} ({error}): install the package '
                     f'{package}')
        found = {}
        for where, _, names in os.walk(folder):
            for name in names:
                if not os.path.islink(os.path.join(where, name)):
                    found[os.path.relpath(os.path.join(where, name), folder)] = \
                        sha256(os.path.join(where, name))
        return found


def digest(data):
    return hashlib.sha256(data).hexdigest()


def sha256(path):
    with open(path, 'rb') as f:
        return digest(f.read())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    commands = parser.add_subparsers(dest='command', required=True)
    p = commands.add_parser('facts')
    for option in ('map', 'program', 'readelf', 'sources', 'build', 'output'):
        p.add_argument('--' + option, required=True)
    p.add_argument('--compiled', nargs='+', required=True)
    p.add_argument('--system', choices=('debian', 'other'), default='debian')
    p = commands.add_parser('text')
    for option in ('facts', 'title', 'folder'):
        p.add_argument('--' + option, required=True)
    p.add_argument('--crlf', action='store_true')
    p.add_argument('--suffix', default='')
    p = commands.add_parser('debian')
    for option in ('facts', 'template', 'licence', 'program', 'output'):
        p.add_argument('--' + option, required=True)
    p = commands.add_parser('bom')
    for option in ('facts', 'artifact', 'version', 'sources-tarball', 'epoch', 'output'):
        p.add_argument('--' + option, required=True)
    args = parser.parse_args()
    {'facts': facts, 'text': text, 'debian': debian, 'bom': bom}[args.command](args)


if __name__ == '__main__':
    main()

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks a Linux tarball of glyphrotator as it ships: one folder that holds the program, its
manual page, a README, the licence, and the notices of the code of others with the licence
text they name, owned by root with the modes 0755 and 0644; a program that is static, linked
with musl and no part of the GNU C library, of the right architecture, hardened and
stripped, with its code in a segment of its own and the control-flow protection of its
architecture as far as the C library allows; and a README whose lines for installing work.
It prints the size of the program, which docs/releasing.md leaves to it.

Usage: linux_tarball.py --version X.Y.Z --architecture ARCH --kernel K --readelf PATH
                        --objdump PATH --strip PATH --built PROGRAM --map MAP
                        [--emulator CMD | --cannot-run] [--strace PATH] --sources DIR TARBALL

PROGRAM is the program as it was linked, before it was stripped, and MAP the linker's map of
that link; the emulator, where one is given, runs the program of another architecture, and
without one such a program is not run.
"""
import argparse
import functools
import os
import re
import shutil
import subprocess
import sys
import tarfile
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
import notices  # noqa: E402
import program_checks  # noqa: E402

# Beside them, the licence texts that the notices name.
FILES = ('LICENSE', 'README', 'THIRD-PARTY-NOTICES', 'glyphrotator', 'glyphrotator.1')
# The property note that marks a program for its architecture's control-flow protection, as
# readelf -n shows it: the linker gives it only where every object linked in has it.
PROTECTION = {'x86_64': 'x86 feature: IBT, SHSTK', 'aarch64': 'AArch64 feature: BTI, PAC'}
# The words after the size of the program, as this test prints it and docs/releasing.md
# quotes it, with the command that shows it.
SIZE = 'bytes in the program'
SHOWN_BY = "ctest --test-dir build/linux-x86_64 -R '^tarball$' -V"


# The checks of the program and of its protection ask readelf and objdump some of the same
# questions, such as the program's notes and the dialogue's code: each is asked once, and
# both checks read the one answer.
@functools.lru_cache(maxsize=None)
def asked(*command):
    return program_checks.output(*command)


def readelf(args, what, path):
    return asked(args.readelf, '-W', *what, path)


def disassembly(args, what):
    """The disassembly of the program as it was linked, with its symbols."""
    return asked(args.objdump, '--no-show-raw-insn', *what, args.built)


def check_members(archive, folder):
    members = archive.getmembers()
    problems = []
    names = sorted(member.name for member in members)
    texts = notices.texts(archive.extractfile(f'{folder}/THIRD-PARTY-NOTICES').read().decode())
    expected = [folder] + sorted(f'{folder}/{name}' for name in FILES + tuple(texts))
    if names != expected:
        problems.append(f'it holds {names}, not {expected}')
    return problems + program_checks.owned_by_root(members, '/glyphrotator')


def check_program(args, program):
    """Static: no interpreter and no library to load. Of the right machine. Hardened: a
    position-independent executable with read-only relocations, bound at once, and a stack
    that cannot be run; the stack protector is in the program as it was linked, and no
    fortified function, which musl does not have. Stripped: the shipped program is that
    program, stripped."""
    problems = program_checks.hardened(args.readelf, args.architecture, program, args.strip,
                                       args.built)
    segments = readelf(args, ['-l'], program)
    dynamic = readelf(args, ['-d'], program)
    if 'INTERP' in segments or 'NEEDED' in dynamic:
        problems.append('the program loads an interpreter or a library')
    # Only a call from the program's own code tells, whatever musl was built with; the
    # dialogue holds the input's block on its stack.
    dialogue = disassembly(args, ['--disassemble=_Z8dialogueiii'])
    if not re.search(r'\s(call|bl)\s.*<__stack_chk_fail>', dialogue):
        problems.append('the dialogue has no stack protector')
    # musl has no _FORTIFY_SOURCE: the program calls snprintf itself, and a call of a
    # fortified function (__snprintf_chk) would be one of glibc's.
    code = disassembly(args, ['-d'])
    if not re.search(r'\s(call|bl)\s.*<snprintf>', code) or re.search(r'<__\w+_chk>', code):
        problems.append('the program calls a fortified function, or no snprintf')
    return problems + check_segments(segments)


def check_musl(args, program):
    """The C library that the linker's map shows, and the start files, are musl's, from its
    folders (/usr/lib/TRIPLET-musl...); and the program holds nothing of glibc's: no GNU ABI
    tag, the note that glibc's start files give a program to say the oldest Linux it runs
    on, no symbol versions, which glibc gives its functions (GLIBC_2.34), and no such name."""
    problems = []
    _, objects, members = notices.map_inputs(args.map)
    libraries = sorted({a for a, _ in members if os.path.basename(a) == 'libc.a'})
    starts = [o for o in objects
              if re.fullmatch(r'[Sr]?crt1\.o|crt[in]\.o', os.path.basename(o))]
    theirs = [p for p in libraries + starts if not re.search(r'/[^/]+-musl[^/]*/[^/]+$', p)]
    if not libraries or not starts or theirs:
        problems.append(f'the map shows the C library {libraries} and the start files '
                        f'{starts}, not all of musl\'s')
    notes = readelf(args, ['-n'], program)
    if 'NT_GNU_ABI_TAG' in notes or 'ABI:' in notes:
        problems.append('the program has the GNU ABI tag of glibc\'s start files')
    if 'No version information found' not in readelf(args, ['-V'], program):
        problems.append('the program has symbol versions')
    with open(program, 'rb') as f:
        if b'GLIBC_' in f.read():
            problems.append('the program names a version of glibc')
    return problems


def check_segments(segments):
    """The code has a loadable segment of its own: the one that can be run holds the code and
    none of the read-only data, the symbols or the unwinding tables, and no segment can be
    both written and run."""
    problems = []
    headers = re.findall(r'^\s+([A-Z_]+)(?:\s+0x\S+){5}\s+(.*?)\s+0x[0-9a-f]+$',
                         segments, re.M)
    mapping = dict(re.findall(r'^\s+(\d\d)\s+(.*)$',
                              segments.split('Section to Segment mapping')[-1], re.M))
    run = [(i, flags) for i, (kind, flags) in enumerate(headers)
           if kind == 'LOAD' and 'E' in flags]
    if len(run) != 1:
        return [f'the program has {len(run)} loadable segments that can be run, not one']
    number, flags = run[0]
    names = mapping.get(f'{number:02d}', '').split()
    mixed = [n for n in names if n in ('.rodata', '.dynsym', '.dynstr', '.eh_frame', '.data',
                                      '.bss', '.got')]
    if '.text' not in names or mixed:
        problems.append(f'the segment that can be run holds {names}')
    if any('W' in f and 'E' in f for _, f in headers):
        problems.append('a segment can be both written and run')
    return problems


def lacking(args, mark, objects, members):
    """The inputs of others that the link took, the objects and the archive members that the
    map names, and that lack the mark."""
    missing = []
    for path in objects:
        if mark not in readelf(args, ['-n'], path):
            missing.append(os.path.basename(path))
    for archive in sorted({a for a, _ in members}):
        notes = readelf(args, ['-n'], archive)
        marked = set()
        for block in re.split(r'^File: ', notes, flags=re.M)[1:]:
            found = re.match(r'\S+?\(([^()]+)\)', block)
            if found and mark in block:
                marked.add(found.group(1))
        missing += [f'{os.path.basename(archive)}({m})' for a, m in members
                    if a == archive and m not in marked]
    return missing


def check_protection(args, program):
    """The program's own functions are built for the architecture's control-flow protection:
    on 64-bit ARM they sign their return address (paciasp) and may be called only at a
    landing pad (bti). The program carries the property that turns the protection on exactly
    where every object of others linked into it does too: it has it, or some lack it."""
    problems = []
    mark = PROTECTION[args.architecture]
    if args.architecture == 'aarch64':
        dialogue = disassembly(args, ['--disassemble=_Z8dialogueiii'])
        main = disassembly(args, ['--disassemble=main'])
        if not re.search(r'>:\n\s+[0-9a-f]+:\s+paciasp', dialogue) or 'autiasp' not in dialogue:
            problems.append('the dialogue does not sign its return address')
        if not re.search(r'<main>:\n\s+[0-9a-f]+:\s+bti\s+c', main):
            problems.append('main begins with no landing pad')
    own, objects, members = notices.map_inputs(args.map)
    for path in own:
        if mark not in readelf(args, ['-n'], os.path.join(os.path.dirname(args.built), path)):
            problems.append(f'the program\'s own {path} has no {mark!r}')
    missing = lacking(args, mark, objects, members)
    carries = mark in readelf(args, ['-n'], program)
    if carries and missing:
        problems.append(f'the program carries {mark!r}, though {missing[:5]} lack it')
    if not carries and not missing:
        problems.append(f'every object has {mark!r}, and the program has not')
    if not carries:
        print(f'  the program has no {mark!r}: {len(missing)} objects of others lack it, '
              f'such as {", ".join(missing[:4])}')
    return problems


def check_readme(args, top):
    """The README names the version, the architecture and the oldest Linux, and its lines
    for every user and for one install a program that runs and a page that man finds."""
    problems = []
    with open(os.path.join(top, 'README'), encoding='utf-8') as f:
        readme = f.read()
    folder = f'glyphrotator-{args.version}-linux-{args.architecture}'
    for wanted in (f'glyphrotator {args.version} for Linux on {args.architecture}',
                   f'any Linux for {args.architecture} from Linux {args.kernel} on',
                   'linked statically with musl', f'(cd {folder} first)',
                   f'--preset linux-{args.architecture}\n', f'build/linux-{args.architecture},'):
        # A line end is wanted where it stands; elsewhere the README may wrap the words.
        said = wanted in readme if wanted.endswith('\n') else \
            ' '.join(wanted.split()) in ' '.join(readme.split())
        if not said:
            problems.append(f'the README does not say {wanted!r}')
    lines = re.findall(r'^    (install -D .*)$', readme, re.M)
    if len(lines) != 4:
        return problems + [f'the README has {len(lines)} lines to install, not 4']
    with tempfile.TemporaryDirectory() as home:
        # The lines for every user install into /usr/local, which stands for a folder of
        # the test's own, where none of its folders exists yet.
        local = os.path.join(home, 'usr', 'local')
        environment = dict(os.environ, HOME=home, PATH=':'.join(
            (os.path.join(home, '.local', 'bin'), os.path.join(local, 'bin'),
             os.environ['PATH'])))
        for line in lines:
            subprocess.run(line.replace('/usr/local', local), shell=True, cwd=top,
                           env=environment, check=True)
        for prefix in (os.path.join(home, '.local'), local):
            problems += check_installed(args, prefix, environment)
    return problems


def check_installed(args, prefix, environment):
    """The program that the README's lines installed under prefix runs from the PATH, and
    man finds its page beside it."""
    problems = []
    found = os.path.join(prefix, 'bin', 'glyphrotator')
    if not os.access(found, os.X_OK):
        return [f'the README installs no program in {found}']
    # Only the folder of this prefix is on the PATH; an emulator is given the program found
    # there, since it does not search the PATH.
    environment = dict(environment, PATH=os.path.join(prefix, 'bin') + ':/usr/bin:/bin')
    environment.pop('MANPATH', None)
    if not args.cannot_run:
        found = shutil.which('glyphrotator', path=environment['PATH'])
        run = subprocess.run(harness.command(args.emulator, found), input=b'3\n',
                             capture_output=True, env=environment)
        if not run.stdout.startswith(harness.MENU) or run.returncode != 0:
            problems.append(f'the program installed by the README gives {run!r}')
    if shutil.which('man'):
        page = subprocess.run(['man', '-w', 'glyphrotator'], capture_output=True, text=True,
                              env=environment)
        if page.stdout.strip() != os.path.join(prefix, 'share/man/man1/glyphrotator.1'):
            problems.append(f'man finds {page.stdout.strip()!r} {page.stderr.strip()!r}')
    return problems


def check_nothing_loaded(args, program):
    """As it runs, the program opens no file at all: no library, no locale data, no NSS
    module; strace shows it, on each path of a run from a file and from a pipe, for a program
    that runs here without an emulator, whose own files strace would show too. A folder as
    input makes the run say why it cannot read it, in the words of the C library."""
    problems = []
    folder = os.open('/', os.O_RDONLY)
    try:
        for answers in (b'1 abc 3\n', b'3\n', b'4\n', b'1 abc\n', b'2 ' + b'x' * 300 + b' 1\n',
                        folder):
            for kind in ('file', 'pipe') if answers != folder else ('folder',):
                opened = files_opened(args, program, kind, answers)
                if opened:
                    problems.append(f'on {answers!r:.20} from a {kind} it calls {opened}')
    finally:
        os.close(folder)
    return problems


def files_opened(args, program, kind, answers):
    """The calls that open a file in a run of the program on answers, given as the kind,
    each without the descriptor that it returns."""
    with tempfile.TemporaryDirectory() as scratch:
        log = os.path.join(scratch, 'trace')
        if kind == 'file':
            with open(os.path.join(scratch, 'answers'), 'wb') as f:
                f.write(answers)
            given = {'stdin': open(f.name, 'rb')}
        else:
            given = {'stdin': answers} if kind == 'folder' else {'input': answers}
        try:
            subprocess.run([args.strace, '-qq', '-o', log, '-e', 'trace=open,openat,openat2',
                            program], capture_output=True, check=False, **given)
        finally:
            if kind == 'file':
                given['stdin'].close()
        with open(log, encoding='utf-8', errors='replace') as trace:
            return [line.rsplit(' = ', 1)[0] for line in trace.read().splitlines()]


def check_licence(args, top):
    with open(os.path.join(top, 'LICENSE'), 'rb') as shipped, \
            open(os.path.join(args.sources, 'LICENSE'), 'rb') as source:
        return [] if shipped.read() == source.read() else ['LICENSE is not the licence']


def check_size_unwritten(args):
    """A size written by hand drifts with every change of the code: the section of the
    documents on the tarballs gives none, and says where this test prints it."""
    with open(os.path.join(args.sources, 'docs', 'releasing.md'), encoding='utf-8') as f:
        section = f.read().split('\n## The Linux tarballs\n', 1)[-1].split('\n## ', 1)[0]
    section = ' '.join(section.split())
    problems = [f'docs/releasing.md gives the figure {figure} of its own'
                for figure in re.findall(r'\b[0-9]{1,3}(?:,[0-9]{3})+\b', section)]
    if f'`N {SIZE}`' not in section or f'`{SHOWN_BY}`' not in section:
        problems.append(f'docs/releasing.md does not say that `{SHOWN_BY}` shows the '
                        f'size, `N {SIZE}`')
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    for option in ('version', 'architecture', 'kernel', 'readelf', 'objdump', 'strip', 'built',
                   'map', 'sources'):
        parser.add_argument('--' + option, required=True)
    parser.add_argument('--emulator', default='')
    parser.add_argument('--cannot-run', action='store_true')
    parser.add_argument('--strace', help='the strace that shows what the program opens')
    parser.add_argument('tarball')
    args = parser.parse_args()
    folder = f'glyphrotator-{args.version}-linux-{args.architecture}'
    with tempfile.TemporaryDirectory() as unpacked, tarfile.open(args.tarball) as archive:
        checks = {'the tarball holds one folder of the program, its page, README, LICENSE, '
                  'the notices and the texts that they name, owned by root':
                  lambda: check_members(archive, folder)}
        archive.extractall(unpacked)
        top = os.path.join(unpacked, folder)
        program = os.path.join(top, 'glyphrotator')
        checks['the program is static, for the architecture, hardened and stripped'] = \
            lambda: check_program(args, program)
        checks['the program is linked with musl, and holds nothing of glibc'] = \
            lambda: check_musl(args, program)
        # 32-bit ARM has no such protection for the program to carry.
        if args.architecture in PROTECTION:
            checks['the program has the control-flow protection that its C library allows'] = \
                lambda: check_protection(args, program)
        checks['the README says what the program is and installs it'] = \
            lambda: check_readme(args, top)
        checks['LICENSE is the licence'] = lambda: check_licence(args, top)
        if args.strace and not args.emulator and not args.cannot_run:
            checks['the program opens no file as it runs'] = \
                lambda: check_nothing_loaded(args, program)
        checks['docs/releasing.md leaves the size of the program to this test'] = \
            lambda: check_size_unwritten(args)
        print(f'  {os.path.getsize(program):,} {SIZE}')
        return harness.results(list(checks.items()), (subprocess.CalledProcessError,
                                                      AttributeError))


if __name__ == '__main__':
    sys.exit(main())

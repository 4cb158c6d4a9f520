#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks what the Windows ZIP holds, as it is unpacked: glyphrotator.exe with its header
and version resource; README.txt and LICENSE.txt, each its source in text with CR LF line
ends; and THIRD-PARTY-NOTICES.txt with the licence texts that it names beside them
(tests/release/notices.py checks what the notices say). README.txt must say what a double-click on the installer
shows, where File Explorer's Extract All puts the files of the ZIP, and how to add their
folder to one's own PATH without setx, which writes the whole PATH of the Command Prompt,
the system's with it, into one's own and cuts it at 1,024 characters; and it must not speak
of the tests.

Usage: shipped_files.py --version X.Y.Z --sources DIR FOLDER
"""
import argparse
import os
import re
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'release'))
import harness  # noqa: E402
import notices  # noqa: E402

# IMAGE_DLLCHARACTERISTICS_: DYNAMIC_BASE, NX_COMPAT, TERMINAL_SERVER_AWARE.
DLL_CHARACTERISTICS = {0x0040: 'DYNAMIC_BASE', 0x0100: 'NX_COMPAT',
                       0x8000: 'TERMINAL_SERVER_AWARE'}
CONSOLE = 3
I386 = 0x14c
RT_VERSION = 16
FILES = ('LICENSE.txt', 'README.txt', 'THIRD-PARTY-NOTICES.txt', 'glyphrotator.exe')
STRINGS = ('FileDescription', 'LegalCopyright', 'OriginalFilename', 'ProductName')


def pe_header(exe):
    """The fields of the COFF and optional headers that the program's header must have."""
    pe = struct.unpack_from('<I', exe, 0x3c)[0]
    if exe[pe:pe + 4] != b'PE\0\0':
        raise ValueError('no PE header')
    machine, sections, stamp = struct.unpack_from('<HHI', exe, pe + 4)
    optional = pe + 24
    size = struct.unpack_from('<H', exe, pe + 20)[0]
    header = {
        'machine': machine, 'time stamp': stamp,
        'os version': struct.unpack_from('<HH', exe, optional + 40),
        'subsystem version': struct.unpack_from('<HH', exe, optional + 48),
        'subsystem': struct.unpack_from('<H', exe, optional + 68)[0],
        'dll characteristics': struct.unpack_from('<H', exe, optional + 70)[0],
        'resources': struct.unpack_from('<II', exe, optional + 96 + 2 * 8),
    }
    table = optional + size
    header['sections'] = [struct.unpack_from('<8xIIII', exe, table + 40 * i)
                          for i in range(sections)]
    return header


def at(header, rva):
    """The file offset of a relative virtual address."""
    for virtual_size, address, raw_size, raw in header['sections']:
        if address <= rva < address + max(virtual_size, raw_size):
            return raw + rva - address
    raise ValueError(f'address {rva:#x} lies in no section')


def version_resource(exe, header):
    """The bytes of the first RT_VERSION resource, found through the resource tree."""
    base = at(header, header['resources'][0])
    offset = base
    for wanted in (RT_VERSION, None, None):
        named, numbered = struct.unpack_from('<12xHH', exe, offset)
        entries = [struct.unpack_from('<II', exe, offset + 16 + 8 * i)
                   for i in range(named + numbered)]
        matching = [target for name, target in entries if wanted in (None, name)]
        if not matching:
            raise ValueError('the program has no version resource')
        offset = base + (matching[0] & 0x7fffffff)
    rva, size = struct.unpack_from('<II', exe, offset)
    return exe[at(header, rva):at(header, rva) + size]


def nodes(data, offset, end):
    """The VS_VERSIONINFO nodes from offset to end: (key, value bytes, children's span)."""
    while offset < end:
        length, value_length, text = struct.unpack_from('<HHH', data, offset)
        key_end = offset + 6
        while data[key_end:key_end + 2] != b'\0\0':
            key_end += 2
        key = data[offset + 6:key_end].decode('utf-16-le')
        value = (key_end + 2 + 3) & ~3
        size = value_length * 2 if text else value_length
        yield key, data[value:value + size], (value + size + 3) & ~3, offset + length
        offset = (offset + length + 3) & ~3


def version_strings(resource):
    (key, fixed, children, end), = list(nodes(resource, 0, len(resource)))
    if key != 'VS_VERSION_INFO':
        raise ValueError(f'the version resource begins with {key!r}')
    signature, _, ms, ls, product_ms, product_ls = struct.unpack_from('<6I', fixed)
    numbers = {'FileVersion numbers': (ms >> 16, ms & 0xffff, ls >> 16, ls & 0xffff),
               'ProductVersion numbers': (product_ms >> 16, product_ms & 0xffff,
                                          product_ls >> 16, product_ls & 0xffff)}
    strings = {}
    for name, _, block_children, block_end in nodes(resource, children, end):
        if name == 'VarFileInfo':
            for key, value, _, _ in nodes(resource, block_children, block_end):
                if key == 'Translation':
                    numbers['Translation'] = struct.unpack_from('<HH', value)
        if name != 'StringFileInfo':
            continue
        for _, _, table_children, table_end in nodes(resource, block_children, block_end):
            for key, value, _, _ in nodes(resource, table_children, table_end):
                strings[key] = value.decode('utf-16-le').rstrip('\0')
    return numbers, strings


def check_program(path, version):
    with open(path, 'rb') as f:
        exe = f.read()
    header = pe_header(exe)
    problems = []
    if header['machine'] != I386 or header['subsystem'] != CONSOLE:
        problems.append('not a 32-bit console program')
    if header['time stamp'] != 0:
        problems.append(f"the header holds the build time {header['time stamp']}")
    for flag, name in DLL_CHARACTERISTICS.items():
        if not header['dll characteristics'] & flag:
            problems.append(f'not marked {name}')
    for what in ('os version', 'subsystem version'):
        if header[what] != (6, 1):
            problems.append(f'{what} {header[what]}, not Windows 7 (6.1)')
    numbers, strings = version_strings(version_resource(exe, header))
    # The installer's File table gives the program the same version and language, 1033.
    four = tuple(int(part) for part in version.split('.')) + (0,)
    wanted = {'FileVersion numbers': four, 'ProductVersion numbers': four,
              'Translation': (0x409, 1200)}
    for what, got in wanted.items():
        if numbers.get(what) != got:
            problems.append(f'{what} {numbers.get(what)}, not {got}')
    for what in ('FileVersion', 'ProductVersion'):
        if strings.get(what) != version:
            problems.append(f'{what} {strings.get(what)!r}, not {version!r}')
    for what in STRINGS:
        if not strings.get(what):
            problems.append(f'no {what}')
    if strings.get('OriginalFilename') != 'glyphrotator.exe':
        problems.append(f"OriginalFilename {strings.get('OriginalFilename')!r}")
    return problems


def check_text(path, source, version):
    """The text must be its source, with the version filled in and CR LF line ends."""
    with open(path, 'rb') as f:
        shipped = f.read()
    with open(source, 'rb') as f:
        expected = f.read().replace(b'@PROJECT_VERSION@', version.encode()).replace(b'\n', b'\r\n')
    return [] if shipped == expected else [f'{os.path.basename(path)} is not its source '
                                           'with CR LF line ends']


def paragraph(text, words):
    """The first paragraph of text, a README, that holds words, with its lines joined, or
    None."""
    found = [' '.join(part.split()) for part in text.split('\r\n\r\n')]
    return next((part for part in found if words in part), None)


def check_readme(path, version):
    with open(path, 'rb') as f:
        text = f.read().decode('utf-8')
    problems = []
    # A double-click starts an install for every user, which Windows lets go on only with
    # an administrator's consent, and which shows its progress.
    double_click = paragraph(text, 'Double-click it to install') or ''
    for words in ('administrator', 'every user', 'progress'):
        if words not in double_click:
            problems.append(f'what a double-click does says nothing of "{words}": '
                            f'{double_click}')
    lines = text.split('\r\n')
    problems += [f'README.txt still gives a setx line: {line.strip()}' for line in lines
                 if re.match(r'    setx\b', line, re.IGNORECASE)]
    # Extract All makes a folder named after the ZIP, and the ZIP holds one of that name: the
    # section that speaks of it must say where the program lands.
    package = f'glyphrotator-{version}-win32'
    at = text.find('Extract All')
    section = text[at:text.find('\r\n\r\n\r\n', at)] if at >= 0 else ''
    if f'{package}\\{package}\\glyphrotator.exe' not in section:
        problems.append(f'README.txt does not say that Extract All puts glyphrotator.exe in '
                        f'{package}\\{package}')
    # The PowerShell lines add to the user's own PATH alone, as they found it.
    wanted = ["    $path = [Environment]::GetEnvironmentVariable('Path', 'User')",
              "    [Environment]::SetEnvironmentVariable('Path', \"$path;$PWD\", 'User')"]
    if not any(lines[at:at + 2] == wanted for at in range(len(lines))):
        problems.append(f'README.txt has not the lines {wanted}')
    # README.txt is for the one who runs the program: what the tests have and have not tried
    # under Wine is docs/windows.md's.
    problems += [f'README.txt speaks of the tests: {" ".join(part.split())}'
                 for part in text.split('\r\n\r\n')
                 if re.search(r"\bWine\b|\btests\b|not been (tried|seen)", part)]
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--version', required=True)
    parser.add_argument('--sources', required=True)
    parser.add_argument('folder')
    args = parser.parse_args()
    with open(os.path.join(args.folder, 'THIRD-PARTY-NOTICES.txt'), encoding='utf-8') as f:
        files = sorted(FILES + tuple(notices.texts(f.read())))
    checks = {
        'the ZIP holds the program, README.txt, LICENSE.txt, the notices and the licence '
        'texts that they name':
            lambda: [] if sorted(os.listdir(args.folder)) == files
            else [f'it holds {sorted(os.listdir(args.folder))}, not {files}'],
        'glyphrotator.exe has its header and version resource':
            lambda: check_program(os.path.join(args.folder, 'glyphrotator.exe'), args.version),
        'README.txt is for Windows, with CR LF line ends':
            lambda: check_text(os.path.join(args.folder, 'README.txt'),
                               os.path.join(args.sources, 'packaging', 'windows', 'README.txt'),
                               args.version),
        'README.txt says what the installer shows, where Extract All puts the program and '
        'how to add it to your own PATH alone, and nothing of the tests':
            lambda: check_readme(os.path.join(args.folder, 'README.txt'), args.version),
        'LICENSE.txt is the licence, with CR LF line ends':
            lambda: check_text(os.path.join(args.folder, 'LICENSE.txt'),
                               os.path.join(args.sources, 'LICENSE'), args.version),
    }
    return harness.results(list(checks.items()), (ValueError, struct.error))

if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Checks the files of the Windows ZIP, as it is unpacked: glyphrotator.exe with its header
and version resource, which pefile reads; README.txt and LICENSE.txt, each its source in
text with CR LF line ends (.ci/run checks which files the ZIP holds, notices.py the notices
and that the licence texts that they name are beside them). README.txt must say what a
double-click on the installer shows, where File Explorer's Extract All puts the files of
the ZIP, and how to add their folder to one's own PATH without setx, which writes the whole
PATH of the Command Prompt, the system's with it, into one's own and cuts it at 1,024
characters; and it must not speak of the tests.

Usage: shipped_files.py --version X.Y.Z --sources DIR FOLDER
"""
import argparse
import os
import re
import sys

import pefile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402


def check_program(path, version):
    """A 32-bit console program for Windows 7 on, whose header holds no time, that may be
    loaded anywhere, keeps no code in its data and is aware of the terminal server; its
    version resource gives the release's version, in US English, and names the program."""
    pe = pefile.PE(path)
    header, optional = pe.FILE_HEADER, pe.OPTIONAL_HEADER
    if not hasattr(pe, 'VS_FIXEDFILEINFO'):
        return ['the program has no version resource']
    fixed = pe.VS_FIXEDFILEINFO[0]
    info = {i.Key: i for i in pe.FileInfo[0]}
    strings = {key.decode(): value.decode() for table in info[b'StringFileInfo'].StringTable
               for key, value in table.entries.items()}
    flags = ('DYNAMIC_BASE', 'NX_COMPAT', 'TERMINAL_SERVER_AWARE')

    def parts(high, low):
        return high >> 16, high & 0xffff, low >> 16, low & 0xffff
    found = {'machine': pefile.MACHINE_TYPE[header.Machine],
             'subsystem': pefile.SUBSYSTEM_TYPE[optional.Subsystem],
             'time stamp': header.TimeDateStamp,
             'marked': [f for f in flags if getattr(optional, f'IMAGE_DLLCHARACTERISTICS_{f}')],
             'os version': (optional.MajorOperatingSystemVersion,
                            optional.MinorOperatingSystemVersion),
             'subsystem version': (optional.MajorSubsystemVersion,
                                   optional.MinorSubsystemVersion),
             'FileVersion numbers': parts(fixed.FileVersionMS, fixed.FileVersionLS),
             'ProductVersion numbers': parts(fixed.ProductVersionMS, fixed.ProductVersionLS),
             'Translation': info[b'VarFileInfo'].Var[0].entry.get(b'Translation'),
             **{name: strings.get(name) for name in ('FileVersion', 'ProductVersion',
                                                     'OriginalFilename')}}
    # Windows 7 is 6.1. The installer's File table gives the program the same version and
    # language, 1033, US English; 1200 is the code page of Unicode.
    four = tuple(int(part) for part in version.split('.')) + (0,)
    wanted = {'machine': 'IMAGE_FILE_MACHINE_I386', 'subsystem': 'IMAGE_SUBSYSTEM_WINDOWS_CUI',
              'time stamp': 0, 'marked': list(flags), 'os version': (6, 1),
              'subsystem version': (6, 1), 'FileVersion numbers': four,
              'ProductVersion numbers': four, 'Translation': '0x0409 0x04b0',
              'FileVersion': version, 'ProductVersion': version,
              'OriginalFilename': 'glyphrotator.exe'}
    return [f'{what}: {found[what]!r}, not {wanted[what]!r}' for what in wanted
            if found[what] != wanted[what]] + \
        [f'no {what}' for what in ('FileDescription', 'LegalCopyright', 'ProductName')
         if not strings.get(what)]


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
    checks = {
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
    return harness.results(list(checks.items()), (ValueError, KeyError, pefile.PEFormatError))

if __name__ == '__main__':
    sys.exit(main())

#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Builds the Windows installer, an MSI, with wixl from a folder of the files that the ZIP
holds, in bytes that depend on nothing but those files, the template, the version and the
time given: whoever builds it, wherever, under whatever umask, time zone or locale.

Usage: installer.py EPOCH OUTPUT FOLDER --template WXS --version X.Y.Z --wixl WIXL
                    --wixl-heat WIXL_HEAT --msibuild MSIBUILD --msiinfo MSIINFO
                    --faketime FAKETIME
                    [-D NAME=VALUE]...
                    [--file-version NAME=VERSION,LANGUAGES]...

Every file below FOLDER is installed in the same place below the installer's folder, under
Program Files unless msiexec is given another or the installer remembers one, so that the
MSI and the ZIP cannot hold different files: wixl-heat lists them for wixl. The cabinet's files,
and the summary information's times of creation and of the last save, take the time EPOCH
(seconds since 1970, as SOURCE_DATE_EPOCH has it): wixl writes the time of its run there,
and runs under faketime, which gives it EPOCH for that. The product code and the package
code, which names one MSI among all, are derived from the upgrade code and the bytes of the
package without them, which hold all that it is built from: the files, their names, the
template, the definitions, the version and the time. msibuild writes both, the package code
in place of the one of chance that wixl writes. The -D definitions go on to wixl, for the
template. Each --file-version gives the file version and the languages of the version
resource of a program or library, by its path below FOLDER, as the build gave them to it.

wixl 0.101 leaves out some of what WiX writes, and msibuild adds it to wixl's MSI: the
Environment table, which puts the installer's folder at the end of the PATH; in the File
table, the version and the languages of each program's version resource; an 8.3 name beside
every long name of a file or folder; and, where the template's MajorUpgrade has
AllowSameVersionUpgrades="yes", the version itself among those that the upgrade replaces.
The folders and files of the File and Directory tables are those that msiinfo exports.
"""
import argparse
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import uuid
import xml.etree.ElementTree as ElementTree

WIX = '{http://schemas.microsoft.com/wix/2006/wi}'

# The folder goes on the system PATH when the installer's folder component is installed,
# and comes off again when it is removed (=: always set, -: remove on uninstall, *: the
# system's variable rather than the user's). wixl 0.101 has no Environment element, so the
# table is added after wixl. [~];[INSTALLDIR] appends the folder, after a ;, to the folders
# that were there, and Windows Installer takes it off again with that ; and leaves the others
# as they were (Wine's msiexec leaves the ; behind: see docs/windows.md). At the front, a
# folder that users can write, as one made under C:\ is, would come before system32, and a
# where.exe put into it would run in place of the system's for every user, administrators
# too.
ENVIRONMENT = ('Environment\tName\tValue\tComponent_\r\n'
               's72\tl255\tL255\ts72\r\n'
               'Environment\tEnvironment\r\n'
               'PATH\t=-*PATH\t[~];[INSTALLDIR]\tPath\r\n')

# The Upgrade table's msidbUpgradeAttributes that a major upgrade's row has.
UPGRADE_MIGRATE_FEATURES, UPGRADE_VERSION_MAX_INCLUSIVE = 0x1, 0x200

# A name of the 8.3 form, which the FileName of the File table and the DefaultDir of the
# Directory table must give, before a | and the long name where the long name is no such
# name (the validation rule ICE03): at most eight characters, a dot and at most three
# more, none that a short name cannot hold. Where Windows makes a short name of a long one,
# it keeps these characters, drops blanks and dots, and writes _ for any other.
SHORT_NAME = re.compile(r'[^\\?|><:/*"+,;=\[\]. ]{1,8}(\.[^\\?|><:/*"+,;=\[\]. ]{1,3})?')
SHORT_CHARACTERS = r"A-Z0-9!#$%&()@^_`{}~-"

def fragment(args, shipped, work):
    """The WiX fragment that installs every file below the folder shipped into the
    installer's folder, with the component group Shipped of them all, as wixl-heat writes it
    from their paths below work, where wixl runs: it takes only sources relative to its
    folder."""
    paths = sorted(os.path.relpath(os.path.join(where, name), work).replace(os.sep, '/')
                   for where, _, names in os.walk(shipped) for name in names)
    listing = ElementTree.fromstring(run(
        [args.wixl_heat, '--prefix', os.path.basename(shipped) + '/', '--directory-ref',
         'INSTALLDIR', '--component-group', 'Shipped', '--var', 'var.Shipped'], work,
        given=''.join(path + '\n' for path in paths)))
    # wixl-heat puts the files of the folder itself into a folder named ".", the installer's
    # folder, whose id it makes of the path where it runs: they go into that folder itself.
    for reference in listing.iter(f'{WIX}DirectoryRef'):
        for here in reference.findall(f"{WIX}Directory[@Name='.']"):
            reference.remove(here)
            reference.extend(here)
    return ElementTree.tostring(listing, encoding='unicode')


def installed(args, msi, work):
    """The folders and the files that the MSI installs, as msiinfo exports its tables:
    {folder: (its parent, its DefaultDir)} and {file: (its folder, its FileName)}."""
    def rows(table):
        return [line.split('\t') for line in
                run([args.msiinfo, 'export', msi, table], work).splitlines()[3:]]
    folders = {row[0]: (row[1], row[2]) for row in rows('Directory')}
    homes = {row[0]: row[2] for row in rows('Component')}
    return folders, {row[0]: (homes[row[1]], row[2]) for row in rows('File')}


def versions(folders, files, given):
    """The queries that give each program and library that given names (NAME=VERSION,LANGUAGES,
    its path below the installer's folder, the version in the form a.b.c.d, the languages as
    numbers) the version and the languages of its version resource in the File table, which
    wixl leaves empty, and that drop its hash from MsiFileHash: Windows Installer compares a
    file that has a version by it, and one that has none by its hash."""
    versioned = dict(entry.split('=', 1) for entry in given)
    queries = []
    for key, (folder, relative) in files.items():
        # The file's path, from the folders that hold it up to the installer's.
        while folder != 'INSTALLDIR':
            relative = f'{folders[folder][1]}/{relative}'
            folder = folders[folder][0]
        if relative in versioned:
            version, languages = versioned.pop(relative).split(',', 1)
            queries += [f'UPDATE `File` SET `Version` = {literal(version)}, '
                        f'`Language` = {literal(languages)} WHERE `File` = {literal(key)}',
                        f'DELETE FROM `MsiFileHash` WHERE `File_` = {literal(key)}']
    if versioned:
        raise ValueError(f'the installer holds no {" or ".join(versioned)}')
    return queries


def short_names(names):
    """An 8.3 name for each of names, the long names of the folders and files in one folder,
    made as Windows makes them: a name that is one already is its own; another takes the
    first six characters of its stem, in capitals, ~ and the lowest number that gives a name
    that none of the others has, and the first three characters of its extension."""
    taken = {name.upper() for name in names if SHORT_NAME.fullmatch(name)}
    found = {}

    def clean(part):
        return re.sub(f'[^{SHORT_CHARACTERS}]', '_', re.sub(r'[. ]', '', part.upper()))

    for name in sorted(names):
        if SHORT_NAME.fullmatch(name):
            found[name] = name
            continue
        stem, dot, extension = name.rpartition('.')
        if not clean(stem):
            stem, extension = name, ''
        stem, extension = clean(stem) or '_', clean(extension)[:3]
        number = 1
        while True:
            tail = f'~{number}'
            short = stem[:8 - len(tail)] + tail + (f'.{extension}' if extension else '')
            if short not in taken:
                break
            number += 1
        taken.add(short)
        found[name] = short
    return found


def long_names(folders, files):
    """The queries that give every folder and file of the MSI whose name is no 8.3 name an
    8.3 name beside it, short|long, in the File and Directory tables, where wixl writes the
    long name alone. The root, TARGETDIR, is named SourceDir, and "." names a folder that is
    its parent's own, such as ProgramFilesFolder: neither is a folder's name."""
    in_folder = {}
    for key, (parent, name) in folders.items():
        if parent and name != '.':
            in_folder.setdefault(parent, []).append(('Directory', key, name))
    for key, (folder, name) in files.items():
        in_folder.setdefault(folder, []).append(('File', key, name))
    queries = []
    for entries in in_folder.values():
        shorts = short_names([name for _, _, name in entries])
        for table, key, name in entries:
            if shorts[name] != name:
                column, where = ('FileName', 'File') if table == 'File' else \
                    ('DefaultDir', 'Directory')
                queries.append(f'UPDATE `{table}` SET `{column}` = '
                               f'{literal(shorts[name] + "|" + name)} '
                               f'WHERE `{where}` = {literal(key)}')
    return queries


def literal(value):
    """value as a string of the SQL of Windows Installer's tables, which has no way to write
    a quote inside one."""
    if "'" in value:
        raise ValueError(f'{value} holds a quote, which no query of the tables can write')
    return f"'{value}'"


def upgrade_same_version(upgrade_code, version):
    """The queries that make the major upgrade take an installed package of the same version
    as well as the lower ones: its row of the Upgrade table, as WiX writes it for
    AllowSameVersionUpgrades, with the version as the highest that it takes. The Attributes
    are part of the table's key, which no UPDATE may change, so the row is written anew."""
    code = literal('{' + str(upgrade_code).upper() + '}')
    return ["DELETE FROM `Upgrade` WHERE `ActionProperty` = 'WIX_UPGRADE_DETECTED'",
            'INSERT INTO `Upgrade` (`UpgradeCode`, `VersionMax`, `Attributes`, '
            f'`ActionProperty`) VALUES ({code}, {literal(version)}, '
            f"{UPGRADE_MIGRATE_FEATURES | UPGRADE_VERSION_MAX_INCLUSIVE}, "
            "'WIX_UPGRADE_DETECTED')"]


def run(command, folder, environment=None, given=''):
    done = subprocess.run(command, cwd=folder, input=given, capture_output=True, text=True,
                          env=environment)
    if done.returncode:
        sys.exit(f'installer: {" ".join(command)} failed with status {done.returncode}:\n'
                 f'{done.stdout}{done.stderr}')
    return done.stdout


def package_code(args, msi, code, work):
    """Writes code as the package code of the MSI, with msibuild, which writes the subject,
    the author and the template beside it: those that the summary information has."""
    said = run([args.msiinfo, 'suminfo', msi], work, dict(os.environ, LC_ALL='C'))
    summary = dict(line.split(': ', 1) for line in said.splitlines() if ': ' in line)
    run([args.msibuild, msi, '-s', summary['Subject'], summary['Author'], summary['Template'],
         '{' + str(code).upper() + '}'], work)


def build(args):
    template = ElementTree.parse(args.template).getroot()
    product = template.find(f'{WIX}Product')
    if product is None or not product.get('UpgradeCode'):
        raise ValueError(f'{args.template} has no Product with an UpgradeCode')
    upgrade_code = uuid.UUID(product.get('UpgradeCode'))
    # wixl 0.101 knows no AllowSameVersionUpgrades, and its major upgrade takes the versions
    # below this one alone: the attribute is taken off wixl's copy of the template, and the
    # Upgrade table is made to take this version too, as WiX makes it.
    major_upgrade = product.find(f'{WIX}MajorUpgrade')
    same_version = major_upgrade is not None and \
        major_upgrade.attrib.pop('AllowSameVersionUpgrades', 'no') == 'yes'
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, 'glyphrotator.wxs')
        ElementTree.register_namespace('', WIX[1:-1])
        ElementTree.ElementTree(template).write(source, encoding='utf-8', xml_declaration=True)
        shipped = os.path.join(work, 'files')
        shutil.copytree(args.folder, shipped)
        for where, _, names in os.walk(shipped):
            for name in names:
                os.utime(os.path.join(where, name), (args.epoch, args.epoch))
        listing = os.path.join(work, 'files.wxs')
        with open(listing, 'w', encoding='utf-8') as f:
            f.write(fragment(args, shipped, work))
        msi = os.path.join(work, 'glyphrotator.msi')
        definitions = [f'Version={args.version}', f'Shipped={os.path.basename(shipped)}',
                       'ProductCode={' + str(uuid.UUID(int=0)).upper() + '}', *args.define]
        # faketime gives wixl the time EPOCH, in UTC, and stops its clock there.
        run([args.faketime, '-f', time.strftime('%Y-%m-%d %H:%M:%S', time.gmtime(args.epoch)),
             args.wixl, '-o', msi, *(f'--define={d}' for d in definitions), source, listing],
            work, dict(os.environ, TZ='UTC'))
        table = os.path.join(work, 'Environment.idt')
        with open(table, 'w', encoding='ascii', newline='') as f:
            f.write(ENVIRONMENT)
        run([args.msibuild, msi, '-i', table], work)
        folders, files = installed(args, msi, work)
        queries = versions(folders, files, args.file_version) + long_names(folders, files)
        if same_version:
            queries += upgrade_same_version(upgrade_code, args.version)
        if queries:
            run([args.msibuild, msi, *(part for query in queries for part in ('-q', query))],
                work)
        # The package's bytes without its product code and package code hold all that it is
        # built from, and the two codes are derived from them.
        package_code(args, msi, uuid.UUID(int=0), work)
        with open(msi, 'rb') as f:
            digest = hashlib.sha256(f.read()).hexdigest()
        code = '{' + str(uuid.uuid5(upgrade_code, f'ProductCode {digest}')).upper() + '}'
        run([args.msibuild, msi, '-q', f'UPDATE `Property` SET `Value` = {literal(code)} '
             "WHERE `Property` = 'ProductCode'"], work)
        package_code(args, msi, uuid.uuid5(upgrade_code, digest), work)
        shutil.move(msi, args.output + '.part')
    os.replace(args.output + '.part', args.output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('epoch', type=int)
    parser.add_argument('output')
    parser.add_argument('folder')
    parser.add_argument('--template', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--wixl', default='wixl')
    parser.add_argument('--wixl-heat', default='wixl-heat')
    parser.add_argument('--msibuild', default='msibuild')
    parser.add_argument('--msiinfo', default='msiinfo')
    parser.add_argument('--faketime', default='faketime')
    parser.add_argument('-D', '--define', action='append', default=[], metavar='NAME=VALUE')
    parser.add_argument('--file-version', action='append', default=[],
                        metavar='NAME=VERSION,LANGUAGES')
    args = parser.parse_args()
    try:
        build(args)
    except (OSError, ValueError, ElementTree.ParseError) as error:
        sys.exit(f'installer: {error}')


if __name__ == '__main__':
    main()

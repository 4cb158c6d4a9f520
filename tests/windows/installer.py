#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Takes the Windows installer through its life under Wine, in a Wine prefix of its own that
stands for a new machine: its tables, the files that it holds, an install over a lower
version built from the same files, the same package again, a package of the same version
with a changed README.txt over it and the build's own over that, a lower version refused,
and the uninstall, which must leave no file, no PATH entry and no registry value; then the
lower version installed into another folder, which the installer remembers, the upgrades
that stay in it or move to the folder named on their command line, and the uninstall from
where it was. After each install the folder is at the end of the system PATH, after those
that were there, and a new Command Prompt runs glyphrotator by its name alone.

Usage: installer.py --wine WINE --wineserver WINESERVER --wineboot WINEBOOT
                    --msiinfo MSIINFO --msidump MSIDUMP --cmake CMAKE --sources DIR
                    --git GIT --version X.Y.Z --publisher NAME --prefix DIR
                    MSI FOLDER -- BUILDER...
MSI is the installer that the build made, and FOLDER holds the files of the ZIP as it is
unpacked; DIR holds the sources, whose time the build gave the installer. BUILDER is the
command that builds an installer (cmake/installer.py and its options, without the time, the
output, the folder and the version), with which the lower version and the changed package
are built.
"""
import argparse
import calendar
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'release'))
import harness  # noqa: E402
import program_checks  # noqa: E402

ENVIRONMENT = r'HKLM\System\CurrentControlSet\Control\Session Manager\Environment'
UNINSTALL = r'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
# Where the installer remembers the folder that it installed into, for the uninstall and
# the next upgrade.
REMEMBERED = r'HKLM\Software\glyphrotator'
# The installer's folder in a 32-bit prefix, as Windows Installer names a folder, with a \;
# another one, given on msiexec's command line, and the one that README.txt names there,
# both without the \ that Windows Installer adds.
FOLDER = 'C:\\Program Files\\glyphrotator\\'
ELSEWHERE = 'C:\\Tools\\gr'
MOVED = 'C:\\Tools\\glyphrotator'
FOLDERS = (FOLDER, ELSEWHERE + '\\', MOVED + '\\')
# The action that takes the remembered folder for INSTALLDIR, and when it does.
REMEMBER = ['SetInstallDir', '51', 'INSTALLDIR', '[REMEMBERED_INSTALLDIR]', '']
REMEMBERED_UNLESS_GIVEN = 'REMEMBERED_INSTALLDIR AND NOT INSTALLDIR'
# The names that the File table gives the files of the ZIP, and the Directory table the
# folders: a long name that is no 8.3 name has one before it and a |, as the validation rule
# ICE03 asks, which Windows Installer takes where a volume has no long names. The root,
# TARGETDIR, is named SourceDir, and "." names a folder that is its parent's own.
FILE_NAMES = {'LICENSE.txt': 'LICENSE.txt', 'README.txt': 'README.txt',
              'THIRD-PARTY-NOTICES.txt': 'THIRD-~1.TXT|THIRD-PARTY-NOTICES.txt',
              'glyphrotator.exe': 'GLYPHR~1.EXE|glyphrotator.exe'}
DIRECTORIES = [['INSTALLDIR', 'ProgramFilesFolder', 'GLYPHR~1|glyphrotator'],
               ['ProgramFilesFolder', 'TARGETDIR', '.'], ['TARGETDIR', '', 'SourceDir']]
GUID = re.compile(r'\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\}')
WAIT = 120


class Wine:
    """Wine in the test's own prefix, without the WINEPATH that would find the program
    elsewhere than on the PATH in the registry."""

    def __init__(self, args):
        self.args = args
        self.environment = {name: value for name, value in os.environ.items()
                            if name != 'WINEPATH'}
        self.environment.update(WINEPREFIX=args.prefix, WINEARCH='win32', WINEDEBUG='-all',
                                WINEDLLOVERRIDES='mscoree,mshtml=')

    def run(self, *command, folder=None):
        """Runs a command, and keeps what it writes in files: the services that Wine starts
        for it inherit its output and outlive it, and a pipe would wait for them."""
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run([self.args.wine, *command], cwd=folder, env=self.environment,
                                  stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                  timeout=WAIT)
            out.seek(0)
            err.seek(0)
            done.stdout, done.stderr = out.read(), err.read()
        return done

    def start(self):
        """A new prefix, with a server that outlives each command by half a minute."""
        self.stop()
        shutil.rmtree(self.args.prefix, ignore_errors=True)
        os.makedirs(self.args.prefix)
        subprocess.run([self.args.wineserver, '-p30'], env=self.environment,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=True, timeout=WAIT)
        booted = self.run('wineboot', '-u')
        if booted.returncode:
            raise ValueError(f'wineboot -u failed: {booted.stdout!r} {booted.stderr!r}')

    def stop(self):
        if os.path.isdir(self.args.prefix):
            subprocess.run([self.args.wineserver, '-k'], env=self.environment,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=WAIT)

    def value(self, key, name):
        """A value of the registry, or None where there is none."""
        done = self.run('reg', 'query', key, '/v', name)
        if done.returncode:
            return None
        for line in done.stdout.decode('utf-8', 'replace').splitlines():
            parts = line.strip().split('    ')
            if len(parts) >= 2 and parts[0].lower() == name.lower():
                return '    '.join(parts[2:])
        return None

    def subkeys(self, key):
        done = self.run('reg', 'query', key)
        lines = done.stdout.decode('utf-8', 'replace').splitlines()
        full = 'HKEY_LOCAL_MACHINE' + key[len('HKLM'):] + '\\'
        return [line.strip()[len(full):] for line in lines if line.strip().startswith(full)]

    def drive(self, *parts):
        return os.path.join(self.args.prefix, 'drive_c', *parts)

    def installer_cache(self):
        """The files in C:\\windows\\Installer, where Windows Installer keeps its copy of each
        installer that it installed."""
        folder = self.drive('windows', 'Installer')
        return os.listdir(folder) if os.path.isdir(folder) else []


def tree(folder):
    """Every file below folder, by its path below it, with its bytes."""
    found = {}
    for where, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(where, name)
            with open(path, 'rb') as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def same_tree(got, expected, what):
    """What differs between the files got of what and those of the ZIP, expected."""
    if got.keys() != expected.keys():
        return [f'{what} holds {sorted(got)}, and the ZIP {sorted(expected)}']
    return [f"{what}: {name} differs from the ZIP's" for name in sorted(got)
            if got[name] != expected[name]]


def tables(args, msi):
    """The MSI's tables as msidump writes them, each a list of rows below its three lines of
    names, types and keys."""
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([args.msidump, '--directory', folder, msi], stdin=subprocess.DEVNULL,
                       capture_output=True, check=True, timeout=WAIT)
        dumped = {}
        for name in os.listdir(folder):
            if name.endswith('.idt'):
                with open(os.path.join(folder, name), 'rb') as f:
                    lines = f.read().decode('utf-8').split('\r\n')
                dumped[name[:-4]] = [line.split('\t') for line in lines[3:] if line]
        return dumped


def summary(args, msi):
    done = subprocess.run([args.msiinfo, 'suminfo', msi], stdin=subprocess.DEVNULL,
                          capture_output=True, check=True, timeout=WAIT,
                          env=dict(os.environ, TZ='UTC', LC_ALL='C'))
    return dict(line.split(': ', 1) for line in done.stdout.decode().splitlines()
                if ': ' in line)


def check_tables(args, msi, version, show=True):
    """The Property, Upgrade, Environment and registry tables that the installer needs,
    printed for the log unless show is False; the product code of this version and the
    upgrade code of all."""
    dumped = tables(args, msi)
    for name in ('Property', 'Upgrade', 'Environment', 'Registry', 'AppSearch',
                 'RegLocator') if show else ():
        print(f'  {name}:')
        for row in dumped.get(name, []):
            print('    ' + '\t'.join(row))
    problems = []
    properties = dict(dumped.get('Property', []))
    codes = {name: properties.pop(name, '') for name in ('ProductCode', 'UpgradeCode')}
    for name, code in codes.items():
        if not GUID.fullmatch(code):
            problems.append(f'{name} {code!r} is no GUID')
    expected = {'ALLUSERS': '1', 'ARPNOMODIFY': '1', 'Manufacturer': args.publisher,
                'ProductLanguage': '1033', 'ProductName': 'glyphrotator',
                'ProductVersion': version,
                'SecureCustomProperties': 'WIX_DOWNGRADE_DETECTED;WIX_UPGRADE_DETECTED'}
    if properties != expected:
        problems.append(f'the properties are {properties}, not {expected}')
    upgrade = codes['UpgradeCode']
    # Versions below this one, and this one itself, are found and removed (the attributes
    # msidbUpgradeAttributesMigrateFeatures and VersionMaxInclusive); above it, found and
    # refused. The folder is written into the registry by a component of its own, whose key
    # path the value is, and read back by AppSearch; where no INSTALLDIR was given, the
    # remembered one is taken for it before costing, in both sequences, since a double-click
    # runs the InstallUISequence and costs there first. The folder of the uninstall entry is
    # set once costing has found it, and before the product is registered.
    wanted = {
        'Upgrade': sorted([[upgrade, '', version, '', str(0x1 | 0x200), '',
                            'WIX_UPGRADE_DETECTED'],
                           [upgrade, version, '', '', '2', '', 'WIX_DOWNGRADE_DETECTED']]),
        'Environment': [['PATH', '=-*PATH', '[~];[INSTALLDIR]', 'Path']],
        'AppSearch': [['REMEMBERED_INSTALLDIR', 'InstallDir']],
        'RegLocator': [['InstallDir', '2', 'Software\\glyphrotator', 'InstallDir', '2']],
        'CustomAction': [REMEMBER,
                         ['SetInstallLocation', '51', 'ARPINSTALLLOCATION', '[INSTALLDIR]', '']]}
    problems += [f'the {name} table is {sorted(dumped.get(name, []))}, not {rows}'
                 for name, rows in wanted.items() if sorted(dumped.get(name, [])) != rows]
    registry = dumped.get('Registry', [])
    if [row[1:] for row in registry] != \
            [['2', 'Software\\glyphrotator', 'InstallDir', '[INSTALLDIR]', 'InstallDir']]:
        problems.append(f'the Registry table is {registry}')
    component = [row[3:] for row in dumped.get('Component', []) if row[0] == 'InstallDir']
    if registry and component != [['4', '', registry[0][0]]]:
        problems.append(f'the component InstallDir is {component}, not one whose key path '
                        'is its registry value')
    for table, order in (
            ('InstallUISequence', ['AppSearch', 'SetInstallDir', 'CostFinalize',
                                   'ExecuteAction']),
            ('InstallExecuteSequence',
             ['AppSearch', 'SetInstallDir', 'CostFinalize', 'SetInstallLocation',
              'InstallValidate', 'RemoveExistingProducts', 'InstallInitialize',
              'RemoveRegistryValues', 'RemoveEnvironmentStrings', 'InstallFiles',
              'WriteRegistryValues', 'WriteEnvironmentStrings', 'RegisterProduct'])):
        sequence = {row[0]: (int(row[2]), row[1]) for row in dumped.get(table, [])}
        if [name for name in sorted(sequence, key=sequence.get) if name in order] != order:
            problems.append(f'the actions of the {table} run in the order {sequence}, not '
                            f'{order}')
        condition = sequence.get('SetInstallDir', (0, None))[1]
        if condition != REMEMBERED_UNLESS_GIVEN:
            problems.append(f'SetInstallDir runs in the {table} on {condition!r}, not '
                            f'{REMEMBERED_UNLESS_GIVEN!r}')
    return problems, codes


def check_files(args, msi, shipped):
    """The File and Directory tables, printed for the log: each file of the ZIP under its
    names, FILE_NAMES, with its size, the program with the version and the language of its
    version resource, by which Windows Installer decides whether to replace an installed copy,
    and every other file with a hash in MsiFileHash in their place, as Windows Installer has it
    for files without a version; and the folders under their names, DIRECTORIES."""
    dumped = tables(args, msi)
    for name in ('File', 'Directory'):
        print(f'  {name}:')
        for row in dumped.get(name, []):
            print('    ' + '\t'.join(row))
    problems = []
    # Windows Installer's costing adds up the sizes of the files that it installs, and writes
    # the sum as the EstimatedSize of the uninstall entry; Wine's writes 0, whatever they are.
    # The version resource's FILEVERSION has a fourth part, 0, which tests/windows/
    # shipped_files.py checks; 1033 is its language, US English.
    rows = {row[2].split('|')[-1]: row[2:6] for row in dumped.get('File', [])}
    wanted = {name: [names, str(len(shipped[name]))] +
              ([f'{args.version}.0', '1033'] if name.endswith('.exe') else ['', ''])
              for name, names in FILE_NAMES.items()}
    if rows != wanted:
        problems.append(f'the File table has {rows}, not {wanted}')
    directories = sorted(dumped.get('Directory', []))
    if directories != DIRECTORIES:
        problems.append(f'the Directory table is {directories}, not {DIRECTORIES}')
    hashed = sorted(row[0] for row in dumped.get('MsiFileHash', []))
    unversioned = sorted(row[0] for row in dumped.get('File', []) if not row[4])
    if hashed != unversioned:
        problems.append(f'MsiFileHash has {hashed}, not the files without a version, '
                        f'{unversioned}')
    return problems


def msiexec_line(args, action, msi, folder=None):
    """The README's line that installs or removes the installer, into folder where one is
    given, as the test runs it."""
    into = f' INSTALLDIR={folder}' if folder else ''
    line = f'msiexec /{action} {os.path.basename(msi)}{into} /qn'
    with open(os.path.join(args.folder, 'README.txt'), 'rb') as f:
        if f'\r\n    {line}\r\n'.encode() not in f.read():
            raise ValueError(f'README.txt has no line "{line}"')
    return line


def lower(version):
    """A version below version: its last part that is not 0 less one, and 9 for each part
    after it."""
    parts = [int(part) for part in version.split('.')]
    last = max(number for number, part in enumerate(parts) if part)
    return '.'.join(str(part) for part in parts[:last] + [parts[last] - 1] +
                    [9] * (len(parts) - last - 1))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    for option in ('wine', 'wineserver', 'wineboot', 'msiinfo', 'msidump', 'cmake', 'sources',
                   'git', 'version', 'publisher', 'prefix'):
        parser.add_argument(f'--{option}', required=True)
    parser.add_argument('msi')
    parser.add_argument('folder')
    parser.add_argument('builder', nargs=argparse.REMAINDER)
    args = parser.parse_args()
    args.builder = args.builder[1:] if args.builder[:1] == ['--'] else args.builder
    args.prefix = os.path.abspath(args.prefix)
    wine = Wine(args)
    shipped = tree(args.folder)
    older = lower(args.version)
    scratch = tempfile.TemporaryDirectory()
    older_msi = os.path.join(scratch.name, f'glyphrotator-{older}-win32.msi')
    # A package of the same version, whose README.txt has one more line.
    changed = os.path.join(scratch.name, 'changed', os.path.basename(args.folder))
    changed_msi = os.path.join(scratch.name, f'changed-{os.path.basename(args.msi)}')
    changed_files = dict(shipped, **{'README.txt': shipped['README.txt'] +
                                     b'A line that the build does not have.\r\n'})
    found = {}
    # The time that the build gave the installer, at which the test builds its own too.
    epoch = program_checks.source_date(args.cmake, args.sources, args.git)

    def build(output, folder=args.folder, version=args.version, at=epoch, show=True):
        """Builds an installer as the build does, at the time at, and returns the problems and
        the codes of its tables."""
        subprocess.run([*args.builder, str(at), output, folder, '--version', version],
                       stdin=subprocess.DEVNULL, capture_output=True, check=True,
                       timeout=WAIT)
        return check_tables(args, output, version, show)

    def step_tables():
        problems, found['codes'] = check_tables(args, args.msi, args.version)
        return problems

    def step_file_table():
        return check_files(args, args.msi, shipped)

    def step_summary():
        information = summary(args, args.msi)
        problems = []
        for what in ('Created', 'Last saved'):
            try:
                stamp = calendar.timegm(time.strptime(information.get(what, ''),
                                                      '%a %b %d %H:%M:%S %Y'))
            except ValueError:
                stamp = None
            if stamp != epoch:
                problems.append(f'{what} is {information.get(what)!r}, not the time of the '
                                f'sources, {time.asctime(time.gmtime(epoch))}')
        if not GUID.fullmatch(information.get('Revision number (UUID)', '')):
            problems.append(f"the package code is {information.get('Revision number (UUID)')}")
        if information.get('Template') != 'Intel;1033':
            problems.append(f"the template is {information.get('Template')!r}")
        return problems

    def step_build_older():
        problems, found['older codes'] = build(older_msi, version=older)
        if found['older codes']['ProductCode'] == found['codes']['ProductCode']:
            problems.append('the two versions have the same product code')
        return problems

    def step_build_changed():
        shutil.copytree(args.folder, changed)
        with open(os.path.join(changed, 'README.txt'), 'wb') as f:
            f.write(changed_files['README.txt'])
        problems, found['changed codes'] = build(changed_msi, changed)
        # Two builds of the same files have the same product code, as they have the same
        # bytes: tests/release/reproducible.sh builds the installer again to check that.
        later, codes = build(os.path.join(scratch.name, 'later.msi'), at=epoch + 1,
                             show=False)
        problems += later
        print(f"  product codes: {found['codes']['ProductCode']} of the build, "
              f"{found['changed codes']['ProductCode']} with the changed README.txt, "
              f"{codes['ProductCode']} of the build's files a second later")
        if found['changed codes']['ProductCode'] == found['codes']['ProductCode']:
            problems.append('the changed package has the product code of the unchanged one')
        if codes['ProductCode'] == found['codes']['ProductCode']:
            problems.append('a build at another time has the same product code')
        return problems

    def step_prefix():
        wine.start()
        found['path'] = wine.value(ENVIRONMENT, 'PATH')
        found['cached'] = wine.installer_cache()
        return [] if found['path'] else ['the new prefix has no system PATH']

    def host(folder):
        """Where a folder on the prefix's drive C: lies on this machine."""
        return wine.drive(*folder.rstrip('\\').split('\\')[1:])

    def run_by_name():
        """glyphrotator run by its name alone, as README.txt has it, by a new Command Prompt
        in a folder of its own."""
        with tempfile.TemporaryDirectory() as elsewhere:
            return wine.run('cmd', '/c', 'echo 1 hello 3 | glyphrotator', folder=elsewhere)

    def system_path(folder, replaced):
        """What is wrong with the system PATH once msiexec has run, which must hold the
        folders that the new prefix had, in their order, and after them folder, where one is
        installed; replaced tells whether the run took an installed folder off, in an
        uninstall or in the upgrade that removed the installed package."""
        after = ';' + folder if folder else ''
        wanted = found['path'] + after
        path = wine.value(ENVIRONMENT, 'PATH')
        # Windows Installer takes a folder off the end of the PATH with the ; before it, and
        # Wine's msiexec leaves that ; behind, right after the folders that were there: the
        # folder that an upgrade appends then stands after ;;, past which Wine's Command
        # Prompt finds nothing. That one ; is allowed for, and taken off as Windows Installer
        # takes it, so that every step starts where it would on Windows.
        if replaced and path == found['path'] + ';' + after:
            print(f"  Wine's msiexec left the ; before the folder that it took off: {path!r}")
            done = wine.run('reg', 'add', ENVIRONMENT, '/v', 'PATH', '/t', 'REG_EXPAND_SZ',
                            '/d', wanted, '/f')
            if done.returncode:
                return [f'reg add of the PATH {wanted!r} ended with status {done.returncode}']
            path = wine.value(ENVIRONMENT, 'PATH')
        return [] if path == wanted else [f'the system PATH is {path!r}, not {wanted!r}']

    def installed(version, code, files=shipped, folder=FOLDER):
        """What must hold while version is installed into folder, under its product code,
        with the files of the ZIP or the changed ones, and where a new Command Prompt finds
        glyphrotator by its name."""
        # The run replaced an installation where another product code was installed before.
        replaced = found.get('installed') not in (None, code)
        found['installed'] = code
        problems = []
        entries = [key for key in wine.subkeys(UNINSTALL)
                   if wine.value(UNINSTALL + '\\' + key, 'DisplayName') == 'glyphrotator']
        if entries != [code]:
            problems.append(f'Apps and Features lists glyphrotator under {entries}, not {code}')
        for name, wanted in (('DisplayName', 'glyphrotator'), ('DisplayVersion', version),
                             ('Publisher', args.publisher), ('InstallLocation', folder)):
            got = wine.value(UNINSTALL + '\\' + code, name)
            if got != wanted:
                problems.append(f'its {name} is {got!r}, not {wanted!r}')
        remembered = wine.value(REMEMBERED, 'InstallDir')
        if remembered != folder:
            problems.append(f'{REMEMBERED} remembers the folder {remembered!r}, not {folder!r}')
        problems += system_path(folder, replaced)
        problems += same_tree(tree(host(folder)), files, folder)
        problems += [f'{other} is there as well: {sorted(tree(host(other)))}'
                     for other in FOLDERS if other != folder and os.path.exists(host(other))]
        done = run_by_name()
        expected = harness.MENU + harness.TEXT + b'khoor\r\n'
        if (done.stdout, done.returncode) != (expected, 0):
            problems.append(f'a new Command Prompt runs echo 1 hello 3 | glyphrotator with the '
                            f'output {done.stdout!r} and the status {done.returncode}, not '
                            f'{expected!r} and 0')
        return problems

    def msiexec(*command, folder=None, status=0):
        done = wine.run(*command, folder=folder)
        if done.returncode != status:
            return [f'{" ".join(command)} ended with status {done.returncode}, not {status}: '
                    f'{done.stdout!r} {done.stderr!r}']
        return []

    def as_readme_says(action, folder=None):
        """Runs the README's msiexec line for the action, into folder where one is given, in
        a Command Prompt, in the folder of the installer, as one who follows the README
        does."""
        line = msiexec_line(args, action, args.msi, folder)
        return msiexec('cmd', '/c', line, folder=os.path.dirname(os.path.abspath(args.msi)))

    def step_install_older():
        return msiexec('msiexec', '/i', older_msi, '/qn') or \
            installed(older, found['older codes']['ProductCode'])

    def step_upgrade():
        return as_readme_says('i') or installed(args.version, found['codes']['ProductCode'])

    def step_build_again():
        return msiexec('msiexec', '/i', args.msi, '/qn') or \
            installed(args.version, found['codes']['ProductCode'])

    def step_changed():
        return msiexec('msiexec', '/i', changed_msi, '/qn') or \
            installed(args.version, found['changed codes']['ProductCode'], changed_files)

    def step_downgrade():
        # Windows Installer's 1603, a fatal error, of which Wine's exit status keeps a byte.
        return msiexec('msiexec', '/i', older_msi, '/qn', status=1603 & 0xff) or \
            installed(args.version, found['codes']['ProductCode'])

    def uninstalled():
        """What must hold once the README's msiexec /x has run, wherever the installer was
        installed: none of its folders, nothing below C:\\Tools, which an install into a
        folder there made, no remembered folder, the PATH as before."""
        problems = as_readme_says('x')
        problems += [f'{folder} is still there: {sorted(tree(host(folder)))}'
                     for folder in FOLDERS if os.path.exists(host(folder))]
        left = [os.path.relpath(os.path.join(where, name), host('C:\\Tools'))
                for where, folders, names in os.walk(host('C:\\Tools'))
                for name in folders + names]
        if left:
            problems.append(f'C:\\Tools holds {left}')
        done = wine.run('reg', 'query', REMEMBERED)
        if done.returncode == 0:
            problems.append(f"{REMEMBERED} is still there: "
                            f"{done.stdout.decode('utf-8', 'replace')!r}")
        cached = wine.installer_cache()
        if cached != found['cached']:
            problems.append(f'C:\\windows\\Installer holds {cached}, not {found["cached"]}')
        found['installed'] = None
        problems += system_path(None, True)
        entries = [key for key in wine.subkeys(UNINSTALL)
                   if wine.value(UNINSTALL + '\\' + key, 'DisplayName') == 'glyphrotator']
        if entries:
            problems.append(f'Apps and Features still lists glyphrotator under {entries}')
        done = run_by_name()
        # 9009 is the Command Prompt's status for a command that it cannot find.
        if done.returncode != 9009 & 0xff or done.stdout:
            problems.append(f'a new Command Prompt does not miss glyphrotator: status '
                            f'{done.returncode}, {done.stdout!r} {done.stderr!r}')
        return problems

    def step_elsewhere():
        return msiexec('msiexec', '/i', older_msi, 'INSTALLDIR=' + ELSEWHERE, '/qn') or \
            installed(older, found['older codes']['ProductCode'], folder=ELSEWHERE + '\\')

    def step_elsewhere_upgrade():
        return as_readme_says('i') or \
            installed(args.version, found['codes']['ProductCode'], folder=ELSEWHERE + '\\')

    def step_elsewhere_window():
        return msiexec('msiexec', '/i', changed_msi, '/qr') or \
            installed(args.version, found['changed codes']['ProductCode'], changed_files,
                      ELSEWHERE + '\\')

    def step_moved():
        return as_readme_says('i', MOVED) or \
            installed(args.version, found['codes']['ProductCode'], folder=MOVED + '\\')

    steps = [
        ('the Property, Upgrade, Environment and registry tables, the search for the '
         'remembered folder, and the order of the actions', step_tables),
        ('the File and Directory tables name each file and folder, with an 8.3 name beside '
         'a long one, and give glyphrotator.exe the version of its version resource',
         step_file_table),
        ('the summary information has the time of the sources and a package code',
         step_summary),
        (f'an installer of the lower version {older}, built from the same files',
         step_build_older),
        (f'the product code of {args.version} is that of its files and time: another with a '
         'changed README.txt or a second later', step_build_changed),
        ('a new Wine prefix, with a system PATH', step_prefix),
        (f'msiexec /i of {older} puts its files in place and its folder at the end of the PATH, '
         'where a new Command Prompt finds glyphrotator by its name', step_install_older),
        (f'msiexec /i of {args.version}, as README.txt has it, replaces {older}',
         step_upgrade),
        (f'msiexec /i of {args.version} once more leaves one of it', step_build_again),
        (f'msiexec /i of {args.version} with a changed README.txt replaces the files, and '
         'leaves one installation', step_changed),
        (f"msiexec /i of the build's own {args.version} replaces the changed one again",
         step_build_again),
        (f'{older} refuses to install over {args.version}', step_downgrade),
        ('msiexec /x, as README.txt has it, leaves no file, no PATH entry and no registry '
         'value', uninstalled),
        (f'msiexec /i of {older} with INSTALLDIR={ELSEWHERE} installs there, puts that folder '
         'at the end of the PATH and remembers it', step_elsewhere),
        (f'msiexec /i of {args.version}, as README.txt has it, replaces {older} in the '
         f'remembered {ELSEWHERE}', step_elsewhere_upgrade),
        (f'msiexec /i of the changed {args.version} with /qr, which runs the InstallUISequence '
         f'as a double-click does, stays in {ELSEWHERE}', step_elsewhere_window),
        (f'msiexec /i of {args.version} with INSTALLDIR={MOVED}, as README.txt has it, moves '
         'it there', step_moved),
        (f'msiexec /x, as README.txt has it, removes it from {MOVED}: no file, no folder, no '
         'registry value, the PATH as before', uninstalled),
    ]
    try:
        return harness.results(steps, (ValueError, KeyError))
    finally:
        wine.stop()
        scratch.cleanup()

if __name__ == '__main__':
    sys.exit(main())

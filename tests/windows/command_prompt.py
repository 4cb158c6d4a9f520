#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Runs the examples of the Windows README.txt in a Command Prompt (Wine's cmd) and compares
what the program writes to standard output exactly: answers read from a file, as Notepad
saves them, with glyphrotator found on the PATH; and the exit status that %ERRORLEVEL% shows.
installer.py runs the answers piped in with echo after every install.

Usage: command_prompt.py WINE FOLDER VERSION
FOLDER holds glyphrotator.exe as it is unpacked from the ZIP.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402
from harness import MENU, TEXT  # noqa: E402


def examples(version):
    """Each example: what is typed, the file answers.txt beside it, what the window shows of
    standard output, and the exit status of the Command Prompt, which is the ERRORLEVEL that
    the last program left."""
    screen = harness.screen(version).replace(b'\n', b'\r\n')
    return (
        ('glyphrotator < answers.txt', b'2 Khoor 3\r\n', MENU + TEXT + b'Hello\r\n', 0),
        # The exit status, in a batch file, where %ERRORLEVEL% is read after the run.
        ('status.bat', b'1 abc\r\n', MENU + TEXT + b'status 1\r\n', 1),
        # Notepad's "UTF-8 with BOM" and "Unicode" begin with bytes that are no number.
        ('glyphrotator < answers.txt', b'\xef\xbb\xbf1 hello 3\r\n', MENU + screen, 0),
        ('glyphrotator < answers.txt', '1 hello 3\r\n'.encode('utf-16'), MENU + screen, 0),
    )


BATCH = b'@glyphrotator < answers.txt\r\n@echo status %ERRORLEVEL%\r\n'



def typed(wine, path, command, answers, expected, status):
    """A check that runs command in a Command Prompt of its own, in a folder with answers.txt
    and status.bat, and requires what it shows and its status."""
    def check():
        with tempfile.TemporaryDirectory() as elsewhere:
            with open(os.path.join(elsewhere, 'answers.txt'), 'wb') as f:
                f.write(answers)
            with open(os.path.join(elsewhere, 'status.bat'), 'wb') as f:
                f.write(BATCH)
            run = subprocess.run([wine, 'cmd', '/c', command], cwd=elsewhere,
                                 env=dict(os.environ, WINEPATH=path), stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=harness.WAIT)
        if run.stdout == expected and run.returncode == status:
            return []
        return [f'expected {expected!r}', f'got      {run.stdout!r}, status {run.returncode}, '
                f'stderr {run.stderr!r}']
    return check


def main():
    wine, folder, version = sys.argv[1:]
    # Wine sees the machine's root as drive Z:.
    path = 'Z:' + os.path.abspath(folder).replace('/', '\\')
    return harness.results([(example[0], typed(wine, path, *example))
                            for example in examples(version)])

if __name__ == '__main__':
    sys.exit(main())

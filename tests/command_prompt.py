#!/usr/bin/env python3
"""Runs the examples of the Windows README.txt in a Command Prompt (Wine's cmd) and compares
the program's bytes exactly: answers piped in with echo, and read from a file, with
glyphrotator found on the PATH.

Usage: command_prompt.py WINE FOLDER
FOLDER holds glyphrotator.exe as it is unpacked from the ZIP.
"""
import os
import subprocess
import sys
import tempfile

MENU = b'option( 1: encrypt / 2: decrypt / 3: version ): '
TEXT = b'Text and Key(text key): '
EXAMPLES = (
    ('echo 1 hello 3 | glyphrotator', None, MENU + TEXT + b'khoor\r\n'),
    ('glyphrotator < answers.txt', b'2 Khoor 3\r\n', MENU + TEXT + b'Hello\r\n'),
)


def main():
    wine, folder = sys.argv[1:]
    # Wine sees the machine's root as drive Z:.
    path = 'Z:' + os.path.abspath(folder).replace('/', '\\')
    failed = 0
    for number, (command, answers, expected) in enumerate(EXAMPLES, 1):
        with tempfile.TemporaryDirectory() as elsewhere:
            if answers is not None:
                with open(os.path.join(elsewhere, 'answers.txt'), 'wb') as f:
                    f.write(answers)
            run = subprocess.run([wine, 'cmd', '/c', command], cwd=elsewhere,
                                 env=dict(os.environ, WINEPATH=path), stdin=subprocess.DEVNULL,
                                 capture_output=True, timeout=60)
        if run.stdout == expected and run.returncode == 0:
            print(f'ok {number} - {command}')
        else:
            failed += 1
            print(f'not ok {number} - {command}\n  expected {expected!r}\n  got      '
                  f'{run.stdout!r}, status {run.returncode}, stderr {run.stderr!r}')
    print(f'{len(EXAMPLES) - failed} passed, {failed} failed')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())

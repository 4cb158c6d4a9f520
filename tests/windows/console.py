#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Types glyphrotator's answers at a Windows console, as a person does, and compares the
screen exactly: Wine's cmd runs in a terminal of tmux's, where Wine gives its programs a real
console, and glyphrotator is started there by its name, found on the PATH.

Usage: console.py WINE TMUX FOLDER VERSION
FOLDER holds glyphrotator.exe as it is unpacked from the ZIP; Wine's prefix is the one that
WINEPREFIX names.

Each scene starts a Command Prompt of its own, types its keys, each only once what it waits
for is on the screen, and then asks cmd for the exit status with echo [%ERRORLEVEL%]. What
the screen shows from the line where glyphrotator was started on must be what the scene
expects, line for line. A Unix terminal would take Ctrl+Z for the key that suspends a job,
and Ctrl+C for the one that interrupts all that runs in it, Wine included, so the terminal is
told to leave both to the console, as Windows does.

A scene of its own starts glyphrotator alone, as Explorer does on a double-click: the program
then has a console of its own, whose window would close as it ends, and it must wait for
Enter after its answer, and only then end with the run's status, which the shell shows.
"""
import os
import shlex
import subprocess
import sys
import tempfile
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
import harness  # noqa: E402

# The prompts as the screen shows them: the blank at their end is no character there.
MENU = harness.MENU.decode().rstrip()
TEXT = harness.TEXT.decode().rstrip()
WAIT = 30
CONTROL_C_EXIT = 0xC000013A - (1 << 32)
# The line after the answer of a program whose window closes with it.
CLOSES = 'Press Enter to close this window.'
# Wide and tall enough that no scene scrolls; a scene with a longer screen is given a taller
# terminal. The console wraps a longer line itself.
COLUMNS, LINES = 200, 60


class Console:
    """A Command Prompt in a terminal of a tmux server of its own."""

    def __init__(self, wine, tmux, folder, scratch, lines=LINES, alone=False):
        self.tmux = [tmux, '-S', os.path.join(scratch, 'tmux')]
        # Wine sees the machine's root as drive Z:.
        self.prompt = 'Z:' + scratch.replace('/', '\\') + '>'
        path = 'Z:' + os.path.abspath(folder).replace('/', '\\')
        settings = ' '.join(f'{name}={shlex.quote(os.environ[name])}' for name in
                            ('WINEPREFIX', 'WINEARCH', 'WINEDEBUG', 'WINEDLLOVERRIDES')
                            if name in os.environ)
        # Wine gives its console the code page of the locale that it runs in, so the locale is
        # the same whatever the test's own: C.UTF-8, in which the console has code page 437.
        # LC_ALL would win over LANG, and LANGUAGE over both for what Wine says.
        # Started alone, the program's status is shown by the shell, which then waits to be
        # killed with the rest.
        started = (shlex.quote(path + '\\glyphrotator.exe') + '; echo "[$?]"; exec sleep 3600'
                   if alone else 'cmd')
        command = (f'stty susp undef -isig; cd {shlex.quote(scratch)} && exec env -u LANGUAGE '
                   f'LANG=C.UTF-8 LC_ALL=C.UTF-8 {settings} WINEPATH={shlex.quote(path)} '
                   f'{shlex.quote(wine)} {started}')
        if alone:
            command = command.replace('exec env', 'env', 1)
        environment = {name: value for name, value in os.environ.items() if name != 'LANGUAGE'}
        subprocess.run(self.tmux + ['-u', 'new-session', '-d', '-x', str(COLUMNS), '-y',
                                    str(lines), command], check=True,
                       env=dict(environment, LANG='C.UTF-8', LC_ALL='C.UTF-8'))
        self.waits_for([MENU] if alone else [self.prompt])
        self.waits_for_console()

    def waits_for_console(self):
        """Waits until Wine's console has taken the terminal from its line discipline. cmd's
        first prompt can be on the screen a moment before that, and keys typed then would be
        echoed twice, by the terminal and by the console."""
        terminal = subprocess.run(self.tmux + ['display-message', '-p', '#{pane_tty}'],
                                  capture_output=True, text=True, check=True).stdout.strip()
        fd = os.open(terminal, os.O_RDONLY | os.O_NOCTTY)
        try:
            deadline = time.monotonic() + WAIT
            while termios.tcgetattr(fd)[3] & termios.ICANON:
                if time.monotonic() > deadline:
                    raise AssertionError('the console never took the terminal')
                time.sleep(0.01)
        finally:
            os.close(fd)

    def close(self):
        subprocess.run(self.tmux + ['kill-server'], capture_output=True)

    def screen(self):
        """The lines on the screen, without the empty ones at the end."""
        shown = subprocess.run(self.tmux + ['capture-pane', '-p'], capture_output=True,
                               text=True, check=True).stdout.split('\n')
        while shown and not shown[-1].strip():
            shown.pop()
        return [line.rstrip() for line in shown]

    def waits_for(self, lines):
        """Waits until the screen ends with lines."""
        deadline = time.monotonic() + WAIT
        while time.monotonic() < deadline:
            shown = self.screen()
            if shown[-len(lines):] == lines:
                return
            time.sleep(0.05)
        raise AssertionError(f'waited for {lines!r}, the screen shows\n    ' +
                             '\n    '.join(self.screen()))

    def type(self, *keys):
        """Types text as it stands, and the keys Enter, BSpace, C-z and C-c by their names."""
        for key in keys:
            literal = [] if key in ('Enter', 'BSpace', 'C-z', 'C-c') else ['-l']
            subprocess.run(self.tmux + ['send-keys'] + literal + [key], check=True)

    def since(self, command):
        """The screen from the line where command was typed on."""
        shown = self.screen()
        started = [i for i, line in enumerate(shown) if line == self.prompt + command]
        return shown[started[-1]:] if started else shown


def wrapped(lines):
    """The lines as the console shows them, each one longer than the screen is wide on as
    many lines as it takes, and without the blanks at their end, as the screen is read."""
    return [line[at:at + COLUMNS].rstrip() for line in lines
            for at in range(0, max(len(line), 1), COLUMNS)]


def run(console, steps):
    """Starts glyphrotator and plays the steps: a string is typed and then Enter, a tuple of
    keys is typed as they are, and a list of lines is waited for."""
    console.type('glyphrotator', 'Enter')
    for step in steps:
        if isinstance(step, list):
            console.waits_for(step)
        elif isinstance(step, tuple):
            console.type(*step)
        else:
            console.type(step, 'Enter')
    console.waits_for([console.prompt])
    # A program that Ctrl+C ended may leave the terminal to its line discipline a moment
    # after cmd's prompt is back.
    console.waits_for_console()
    console.type('echo [%ERRORLEVEL%]', 'Enter')


def scenes(version):
    """Each scene: its title, its steps, and the screen that it ends with after the line
    that started glyphrotator, without the prompts of cmd and the status, which are added."""
    screen = harness.screen(version).decode().split('\n')[:-1]
    word = 'a' * 255
    # Lines longer than the block of 4,096 bytes that the program reads at a time, counted
    # with the CR LF that the console ends them with. Whatever the program left of such a
    # line, cmd would read next and run as a command.
    over = 'a' * 4100 + '&echo INJECTED'
    longest = 'a' * (10_000 - 2 - 14) + '&echo INJECTED'
    just_over = '1 abc 1' + ' ' * (4097 - 2 - 7)
    tail = '1 abc 1' + ' ' * 4200 + 'echo INJECTED'
    long_tail = '1 abc 1' + ' ' * (10_000 - 2 - 7 - 13) + 'echo INJECTED'
    later = '1' + ' ' * 4200 + 'abc 3'
    return (
        ('each prompt is on the screen before the program waits',
         [[MENU], '1', [MENU + ' 1', TEXT], 'Hello 3'],
         [MENU + ' 1', TEXT + ' Hello 3', 'Khoor'], 0),
        ('all three answers on one line',
         [[MENU], '2 Khoor 3'],
         [MENU + ' 2 Khoor 3', TEXT + ' Hello'], 0),
        ('each answer on its own line',
         [[MENU], '1', [TEXT], 'hello', [TEXT + ' hello'], '3'],
         [MENU + ' 1', TEXT + ' hello', '3', 'khoor'], 0),
        ('the word is edited with backspace before Enter',
         [[MENU], '1', [TEXT], ('helxo', 'BSpace', 'BSpace', 'lo 3', 'Enter')],
         [MENU + ' 1', TEXT + ' hello 3', 'khoor'], 0),
        ('Ctrl+Z and Enter at the menu shows the version screen',
         [[MENU], ('C-z', 'Enter')],
         [MENU + ' ^Z'] + screen, 0),
        ('Ctrl+Z and Enter for the word: the text is missing',
         [[MENU], '1', [TEXT], ('C-z', 'Enter')],
         [MENU + ' 1', TEXT + ' ^Z', 'glyphrotator: the text is missing'], 1),
        ('Ctrl+Z and Enter for the key: the key is missing',
         [[MENU], '1', [TEXT], 'hello', [TEXT + ' hello'], ('C-z', 'Enter')],
         [MENU + ' 1', TEXT + ' hello', '^Z', 'glyphrotator: the key is missing'], 1),
        ('Ctrl+Z in a line ends the input there',
         [[MENU], ('1 hello', 'C-z', ' 3', 'Enter')],
         [MENU + ' 1 hello^Z 3', TEXT + ' glyphrotator: the key is missing'], 1),
        ('a word of 255 letters is refused',
         [[MENU], f'1 {word} 3'],
         [f'{MENU} 1 {word} 3', TEXT + ' glyphrotator: the text is longer than 254 bytes'],
         1),
        ('a menu answer of 4,100 letters is taken with the rest of its line',
         [[MENU], over],
         [f'{MENU} {over}'] + screen, 0),
        ('a menu answer on a line of 10,000 bytes is taken with the rest of the line',
         [[MENU], longest],
         [f'{MENU} {longest}'] + screen, 0),
        # Only the line end is past the block, and cmd would take it for an empty command.
        ('a key on a line of 4,097 bytes is taken with the line end',
         [[MENU], just_over],
         [f'{MENU} {just_over}', TEXT + ' bcd'], 0),
        ('a key on a line of 4,222 bytes is taken with the rest of the line',
         [[MENU], tail],
         [f'{MENU} {tail}', TEXT + ' bcd'], 0),
        ('a key on a line of 10,000 bytes is taken with the rest of the line',
         [[MENU], long_tail],
         [f'{MENU} {long_tail}', TEXT + ' bcd'], 0),
        ('a line that holds a Ctrl+Z is dropped to its end past the block',
         [[MENU], ('1 hello', 'C-z', ' 3' + ' ' * 4200 + 'echo INJECTED', 'Enter')],
         [f'{MENU} 1 hello^Z 3' + ' ' * 4200 + 'echo INJECTED',
          TEXT + ' glyphrotator: the key is missing'], 1),
        ('a word and key past the first block of the line are read',
         [[MENU], later],
         [f'{MENU} {later}', TEXT + ' def'], 0),
        ('the error code for 4 shows',
         [[MENU], '4'],
         [MENU + ' 4', 'Errorcode: 0x0001'], 0),
        # Ctrl+C ends the program, with nothing more written, and the status of a Ctrl+C,
        # STATUS_CONTROL_C_EXIT, which cmd shows as a signed number.
        ('Ctrl+C at the menu ends the run with the status of a Ctrl+C',
         [[MENU], ('C-c',)],
         [MENU], CONTROL_C_EXIT),
        ('Ctrl+C for the word ends the run with the status of a Ctrl+C',
         [[MENU], '1', [TEXT], ('C-c',)],
         [MENU + ' 1', TEXT], CONTROL_C_EXIT),
        ('Ctrl+C for the key ends the run with the status of a Ctrl+C',
         [[MENU], '1', [TEXT], 'hello', [TEXT + ' hello'], ('C-c',)],
         [MENU + ' 1', TEXT + ' hello'], CONTROL_C_EXIT),
        # Typed in the console's code page, 437 here, é is the byte 0x82, no letter.
        ('a character above 127 passes through unchanged',
         [[MENU], '1 café 3'],
         [MENU + ' 1 café 3', TEXT + ' fdié'], 0),
    )


def type_ahead(console, first):
    """Two lines typed at once: the program takes the first, with all that follows its key
    there, and cmd reads the second as its next command."""
    console.type('glyphrotator', 'Enter')
    console.waits_for([MENU])
    console.type(first, 'Enter', 'echo [next]', 'Enter')
    console.waits_for(['[next]', '', console.prompt])
    return [f'{MENU} {first}', TEXT + ' def', '', console.prompt + 'echo [next]', '[next]', '',
            console.prompt]


def played(wine, tmux, folder, steps, shown, status):
    """A check that plays a scene at a Command Prompt of its own, or with no steps the line
    shown and another typed ahead, and requires the screen that the scene ends with."""
    # Room for cmd's banner, the program's start and cmd's status after the scene.
    lines = max(LINES, len(wrapped([shown] if steps is None else shown)) + 16)

    def check():
        with tempfile.TemporaryDirectory() as scratch:
            console = Console(wine, tmux, folder, os.path.realpath(scratch), lines)
            try:
                if steps is None:
                    expected = wrapped([console.prompt + 'glyphrotator'] +
                                       type_ahead(console, shown))
                else:
                    run(console, steps)
                    end = [console.prompt + 'echo [%ERRORLEVEL%]', f'[{status}]', '',
                           console.prompt]
                    console.waits_for(end)
                    # cmd writes an empty line before its prompt, unless the program's
                    # output ended without a line end: the error code, or a prompt that
                    # Ctrl+C answered.
                    ended_inside = shown[-1].startswith('Errorcode') or shown[-1] in (MENU, TEXT)
                    gap = [] if ended_inside else ['']
                    expected = wrapped([console.prompt + 'glyphrotator'] + shown) + gap + end
                got = console.since('glyphrotator')
            finally:
                console.close()
        return [] if got == expected else [
            'expected\n    ' + '\n    '.join(expected) + '\n  got\n    ' + '\n    '.join(got)]
    return check


def started_alone(wine, tmux, folder, answer, shown, status):
    """A check that starts glyphrotator alone, as a double-click does, and types the answer:
    the screen must end with the line that says that Enter closes the window, the program
    must still wait there, and Enter must end it with the status of the run."""
    def check():
        with tempfile.TemporaryDirectory() as scratch:
            console = Console(wine, tmux, folder, os.path.realpath(scratch), alone=True)
            try:
                console.type(answer, 'Enter')
                console.waits_for([CLOSES])
                # Had the program not waited, its status would follow at once.
                time.sleep(0.5)
                waiting = console.screen()
                console.type('Enter')
                console.waits_for([f'[{status}]'])
                ended = console.screen()
            finally:
                console.close()
        expected = wrapped([f'{MENU} {answer}'] + shown + [CLOSES])
        problems = []
        if waiting != expected:
            problems.append('expected\n    ' + '\n    '.join(expected) + '\n  got\n    ' +
                            '\n    '.join(waiting))
        if ended[:len(expected)] != expected:
            problems.append('after Enter the screen shows\n    ' + '\n    '.join(ended))
        return problems
    return check


def main():
    wine, tmux, folder, version = sys.argv[1:]
    tried = list(scenes(version)) + [
        ('a line typed ahead stays for the next reader', None, '1 abc 3 tail', None),
        ('a line typed ahead after one of 4,213 bytes stays for the next reader', None,
         '1 abc 3' + ' ' * 4200 + 'tail', None)]
    # A double-click: the answer, a refusal and the error code, which has no line end.
    alone = (
        ('started alone, it waits for Enter after its answer',
         '1 Hello 3', [TEXT + ' Khoor', ''], 0),
        ('started alone, it waits for Enter after a refusal',
         '1 abc x', [TEXT + ' glyphrotator: the key is not a number', ''], 1),
        ('started alone, it waits for Enter on a line after the error code',
         '4', ['Errorcode: 0x0001'], 0))
    return harness.results(
        [(title, played(wine, tmux, folder, steps, shown, status))
         for title, steps, shown, status in tried] +
        [(title, started_alone(wine, tmux, folder, answer, shown, status))
         for title, answer, shown, status in alone])

if __name__ == '__main__':
    sys.exit(main())

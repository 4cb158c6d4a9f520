# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""What glyphrotator's tests share: the program's own texts, standard input of every kind
(a file, a pipe, a socket, a pipe of packets, a socket of messages, a terminal), runs of the
program on it, and strace, which traces a run and injects a fault into one of its calls.

Every test script imports it from tests/lib, beside the script's own folder:

    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'lib'))
    import harness
"""
import argparse
import contextlib
import fcntl
import glob
import os
import pty
import re
import select
import shlex
import signal
import socket
import subprocess
import sys
import tempfile
import termios
import threading
import time

# The prompts end in a blank, so that the answer is typed beside them.
MENU = b'option( 1: encrypt / 2: decrypt / 3: version ): '
TEXT = b'Text and Key(text key): '
ERRORCODE = b'Errorcode: 0x0001'
SCREEN_START = b'\nglyphrotator\n============\n\n'
# How long a run may take before a test gives up on it, in seconds.
WAIT = 60
KINDS = ('file', 'pipe', 'socket')
# The exit status of a test that did not run, as CTest's SKIP_RETURN_CODE takes it.
SKIPPED = 77


# What --help writes: the usage of a program that asks for its answers, in the words of the
# system that it is built for.
ABOUT = (b'\n'
         b'Encrypts or decrypts one word with the Caesar shift cipher. It asks what to do\n'
         b'(1 encrypt, 2 decrypt, 3 version), then for a word and a key, the number of\n'
         b'places to shift, and writes the result on one line. The answers may also come\n'
         b'from a pipe or a file: echo 1 hello 3 | glyphrotator\n'
         b'\n')
USAGE = (b'Usage: glyphrotator\n'
         b'       glyphrotator --help | --version\n' + ABOUT +
         b'To end the input, press Ctrl+D at a terminal.\n'
         b'The manual tells all: man glyphrotator\n'
         b'\n'
         b'  -h, --help  write this help and end\n'
         b'  --version   write the version and end\n')
WINDOWS_USAGE = (b'Usage: glyphrotator\n'
                 b'       glyphrotator --help | /? | --version\n' + ABOUT +
                 b'To end the input, press Ctrl+Z and then Enter. README.txt beside\n'
                 b'glyphrotator.exe tells all.\n'
                 b'\n'
                 b'  -h, --help, /?  write this help and end\n'
                 b'  --version       write the version and end\n')


def screen(version):
    """The version screen of the given version."""
    return (SCREEN_START + b'glyphrotator ' + version.encode() +
            b' was written on 2026-12-22 by the glyphrotator authors.\n')


def texts(version, system=''):
    """The program's texts by the names that the case table gives them, for the system that
    the program is built for."""
    return {'MENU': MENU, 'TEXT': TEXT, 'SCREEN': screen(version), 'ERRORCODE': ERRORCODE,
            'USAGE': WINDOWS_USAGE if system == 'Windows' else USAGE}


def parser(doc, checks=False):
    """The parser of a test script's arguments, described by the first line of doc, with
    --emulator for the command that runs the program. A script of many checks has --list
    and --check N too, which results() heeds, so that each check can be a test of its own."""
    arguments = argparse.ArgumentParser(description=doc.split('\n')[0])
    arguments.add_argument('--emulator', default='', help='command that runs the program')
    if checks:
        arguments.add_argument('--list', action='store_true',
                               help='list the checks, a number and a title a line, with the '
                               'reason of one that is skipped here, and run none')
        arguments.add_argument('--check', type=int, metavar='N',
                               help='run only the check of this number')
    return arguments


def listed(number, title, reason=None):
    """A check's line in the list of --list: its number and its title, with the reason in
    brackets where it is skipped here, so that the name of its test in CTest's summary says
    why it did not run."""
    return f'{number} {title} ({reason})' if reason else f'{number} {title}'


def command(emulator, program):
    """The command that runs the program, through the emulator where there is one."""
    return shlex.split(emulator or '') + [program]


# --- Standard input of every kind

def channel(kind):
    """A pipe or a stream socket: the end that the program reads, and the one to write to."""
    if kind == 'pipe':
        return os.pipe()
    return tuple(end.detach() for end in socket.socketpair())


def drain(fd):
    """All that is left to read from fd, which ends."""
    return b''.join(rest_of(fd))


def rest_of(fd):
    """What is left in a pipe or a socket that ends, packet by packet or message by message."""
    left = []
    while True:
        part = os.read(fd, 65536)
        if not part:
            return left
        left.append(part)


def fill(fd, data, kind):
    """Writes data into a pipe or a socket and closes it, a socket shut down for writing
    first, so that the reader finds the end of the input after data."""
    with open(fd, 'wb') as writer:
        try:
            writer.write(data)
            writer.flush()
        except BrokenPipeError:
            pass
        if kind == 'socket':
            with contextlib.suppress(OSError):
                socket.socket(fileno=os.dup(fd)).shutdown(socket.SHUT_WR)


@contextlib.contextmanager
def given(kind, data, offset=0):
    """Standard input that holds data: a file (whose first offset bytes are a hole, and which
    is opened at offset, where data begins), or a pipe or a stream socket that a thread fills
    and closes, so that input of any size fits. Yields the descriptor for the program and a
    function that returns what is left of the input once the program has run."""
    if kind == 'file':
        with tempfile.TemporaryFile() as f:
            f.seek(offset)
            f.write(data)
            f.seek(offset)
            yield f.fileno(), f.read
        return
    reader, writer = channel(kind)
    filler = threading.Thread(target=fill, args=(writer, data, kind))
    filler.start()
    try:
        yield reader, lambda: drain(reader)
    finally:
        # The filler may wait to write what the program left; the rest lets it end.
        drain(reader)
        filler.join()
        os.close(reader)


def packets(*parts):
    """A pipe of packets that holds the parts, a packet each, with no more to come."""
    reader, writer = os.pipe2(os.O_DIRECT)
    for part in parts:
        os.write(writer, part)
    os.close(writer)
    return reader


def messages(*parts):
    """A socket of messages that holds the parts, a message each, with no more to come."""
    ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
    for part in parts:
        theirs.send(part)
    theirs.close()
    return ours


def run(command, stdin, **options):
    """Runs command with stdin, a descriptor, as its standard input; returns its exit status,
    standard output and standard error."""
    done = subprocess.run(command, stdin=stdin, capture_output=True, timeout=WAIT, **options)
    return done.returncode, done.stdout, done.stderr


def run_on(command, kind, data, **options):
    """Runs command on data as standard input of the kind; returns its exit status,
    standard output, standard error and what is left of the input."""
    with given(kind, data) as (fd, rest):
        return run(command, fd, **options) + (rest(),)


# --- strace: traces and faults

def trace(strace, command, kind, data, calls, **options):
    """The calls of the given names that a run on data, given as the kind, makes: each as
    its name, its count among the calls of that name, and the line that strace shows."""
    with tempfile.TemporaryDirectory() as folder:
        log = os.path.join(folder, 'trace')
        run_on([strace, '-qq', '-o', log, '-e', 'trace=' + ','.join(calls)] + command, kind,
               data, **options)
        with open(log, encoding='utf-8', errors='replace') as traced:
            lines = traced.read().splitlines()
    counts = {}
    found = []
    for line in lines:
        name = re.match(r'(?:\d+ )?(\w+)\(', line)
        if name and name.group(1) in calls:
            counts[name.group(1)] = counts.get(name.group(1), 0) + 1
            found.append((name.group(1), counts[name.group(1)], line))
    return found


def injecting(strace, name, nth, how, command):
    """The command that runs command with the nth call of the name made as how says:
    error=ENAME, retval=N or signal=SIG."""
    return [strace, '-qq', '-f', '--seccomp-bpf', '-o', '/dev/null', '-e', f'trace={name}',
            '-e', f'inject={name}:{how}:when={nth}'] + command


# --- Sessions, over pipes and on a terminal

def take_terminal():
    """Makes standard input the controlling terminal of a new session, whose Ctrl+C ends the
    program as a shell's foreground job: a test run in the background may have been started
    with SIGINT ignored, which the program would inherit."""
    fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    signal.signal(signal.SIGINT, signal.SIG_DFL)


class Session:
    """The program under test with the end of its standard input in the test's hands. Its
    output is collected as it comes; standard input stays open until the session ends. A
    shell command given as then runs after the program on the same streams."""

    def __init__(self, command, then=None, terminal=None):
        if then:
            command = ['/bin/sh', '-c', '"$0" "$@"; ' + then] + command
        self.seen = b''
        if terminal is None:
            self.process = subprocess.Popen(command, stdin=subprocess.PIPE,
                                            stdout=subprocess.PIPE)
            self.to, self.output = self.process.stdin.fileno(), self.process.stdout.fileno()
            self.input = f'pipe:[{os.fstat(self.to).st_ino}]'
            return
        self.to, ours = pty.openpty()
        termios.tcsetattr(ours, termios.TCSANOW, terminal)
        self.input = os.ttyname(ours)
        self.process = subprocess.Popen(command, stdin=ours, stdout=ours, stderr=ours,
                                        start_new_session=True, preexec_fn=take_terminal)
        os.close(ours)
        self.output = self.to

    @staticmethod
    def over_pipes(command, then=None):
        """Standard output to one pipe, standard input from another."""
        return Session(command, then)

    @staticmethod
    def on_terminal(command, then=None, canonical=True, minimum=1):
        """On a terminal, which echoes what is typed and ends output lines with CR LF. In
        canonical mode it hands over what is typed a line at a time; not in canonical mode,
        a read waits for at least minimum bytes."""
        settings = [termios.ICRNL, termios.OPOST | termios.ONLCR, termios.CS8 | termios.CREAD,
                    termios.ECHO | termios.ECHOE | termios.ISIG |
                    (termios.ICANON if canonical else 0),
                    termios.B38400, termios.B38400, [b'\0'] * termios.NCCS]
        settings[6][termios.VEOF] = b'\x04'
        settings[6][termios.VINTR] = b'\x03'
        settings[6][termios.VMIN] = bytes([minimum])
        return Session(command, then, settings)

    def shows(self, text):
        """Reads until the output so far ends with text; fails after a while."""
        deadline = time.monotonic() + WAIT / 3
        while not self.seen.endswith(text):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.output], [], [], left)[0]:
                raise AssertionError(f'waited for {text!r}, saw {self.seen!r}')
            try:
                block = os.read(self.output, 512)
            except OSError:
                block = b''
            if not block:
                raise AssertionError(f'output ended before {text!r}, saw {self.seen!r}')
            self.seen += block

    def waits_for_input(self):
        """Waits until a thread of the program is blocked in a call on its standard input,
        which it makes only once all that was typed before has reached it: what is typed
        next cannot arrive together with that. Threads and descriptors are the emulator's
        where there is one, and the call is the system's own, whose number an emulator's
        system may give another meaning, so only its first argument counts."""
        pid = self.process.pid
        deadline = time.monotonic() + WAIT / 3
        while time.monotonic() < deadline:
            for call in glob.glob(f'/proc/{pid}/task/*/syscall'):
                try:
                    with open(call) as f:
                        fields = f.read().split()
                    if len(fields) > 1 and int(fields[0]) >= 0 and os.readlink(
                            f'/proc/{pid}/fd/{int(fields[1], 16)}') == self.input:
                        return
                except (OSError, ValueError):
                    pass
            time.sleep(0.001)
        raise AssertionError(f'the program never waited for its input, saw {self.seen!r}')

    def type(self, text):
        os.write(self.to, text)

    def status(self):
        """The program must end by itself, with its standard input still open."""
        try:
            return self.process.wait(WAIT / 3)
        except subprocess.TimeoutExpired:
            raise AssertionError('the program did not end with its input still open')

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        if self.process.stdin:
            self.process.stdin.close()
            self.process.stdout.close()
        else:
            os.close(self.to)


def results(checks, errors=(), most=10, skipped=None, chosen=None):
    """Runs the checks, each a title and a function that returns a list of problems, and
    prints a line for each, with at most the first few of its problems, and a summary;
    returns the exit status of the test. An AssertionError, an OSError, a failed command,
    with what it wrote, or one of errors is a problem too. A check whose title skipped maps
    to a reason is not run, and says why. chosen holds the arguments of a parser with
    checks: with --list, the checks are listed as listed() writes them, and none runs;
    with --check N, the Nth alone runs, and where it is skipped the exit status is SKIPPED."""
    skipped = skipped or {}
    if chosen and chosen.list:
        for number, (title, _) in enumerate(checks, 1):
            print(listed(number, title, skipped.get(title)))
        return 0
    numbered = list(enumerate(checks, 1))
    if chosen and chosen.check is not None:
        if not 1 <= chosen.check <= len(checks):
            print(f'{os.path.basename(sys.argv[0])}: there is no check {chosen.check}, '
                  f'only 1 to {len(checks)}', file=sys.stderr)
            return 2
        numbered = [numbered[chosen.check - 1]]
    failed = 0
    for number, (title, check) in numbered:
        if title in skipped:
            print(f'ok {number} - {title} # skipped: {skipped[title]}')
            continue
        try:
            problems = check()
        except (AssertionError, OSError, subprocess.SubprocessError) + tuple(errors) as error:
            problems = [str(error)]
            if isinstance(error, subprocess.CalledProcessError):
                problems.append(f'{error.stdout!r} {error.stderr!r}')
        print(f"{'not ok' if problems else 'ok'} {number} - {title}")
        for problem in problems[:most]:
            print(f'  {problem}')
        if len(problems) > most:
            print(f'  and {len(problems) - most} more')
        failed += bool(problems)
    ran = len([title for _, (title, _) in numbered if title not in skipped])
    print(f'{ran - failed} passed, {failed} failed' +
          (f', {len(numbered) - ran} skipped' if ran < len(numbered) else ''))
    if failed:
        return 1
    return SKIPPED if ran == 0 and chosen and chosen.check is not None else 0

"""The frame of the Python checks of a release: runs each check, prints "ok N - title" or
"not ok N - title" with the problems it found, and the summary "N passed, M failed"."""

import subprocess

# The errors that mean a check could not look, which count as its failure.
TROUBLE = (OSError, ValueError, subprocess.SubprocessError)


def run(checks, *args, most=10):
    """Runs checks, a mapping of titles to functions that take args and return problems,
    and returns the exit status: 1 where any failed."""
    failed = 0
    for number, (title, check) in enumerate(checks.items(), 1):
        try:
            problems = check(*args)
        except TROUBLE as error:
            problems = [str(error)]
        print(f"{'not ok' if problems else 'ok'} {number} - {title}")
        for problem in problems[:most]:
            print(f'  {problem}')
        if len(problems) > most:
            print(f'  and {len(problems) - most} more')
        failed += bool(problems)
    print(f'{len(checks) - failed} passed, {failed} failed')
    return 1 if failed else 0

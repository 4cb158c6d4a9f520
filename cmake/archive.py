#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Packs a folder into a ZIP whose bytes depend on nothing but the files in it and the time
given: whoever builds it, wherever, under whatever umask, time zone or locale.

Usage: archive.py EPOCH OUTPUT FOLDER

The ZIP holds the files below FOLDER, with FOLDER itself in their names, in the order of
their names, and every member takes the time EPOCH (seconds since 1970, as SOURCE_DATE_EPOCH
has it). As Windows makes them, it holds the files alone, with no owner and no Unix mode,
and its times are UTC.
"""
import os
import sys
import time
import zipfile


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().split('\n\n')[1])
    epoch, output, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    top = os.path.dirname(os.path.abspath(folder))
    names = []
    for where, folders, files in os.walk(folder):
        folders.sort()
        names += sorted(os.path.relpath(os.path.join(where, f), top) for f in files)
    stamp = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(output, 'w') as archive:
        for name in names:
            member = zipfile.ZipInfo(name.replace(os.sep, '/'), date_time=stamp)
            # Made on a FAT file system, with no attribute but the one of a new file.
            member.create_system = 0
            member.external_attr = 0x20
            member.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(top, name), 'rb') as f:
                archive.writestr(member, f.read(), compresslevel=9)


if __name__ == '__main__':
    main()

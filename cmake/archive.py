#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 the glyphrotator authors
# SPDX-License-Identifier: MIT
"""Packs a folder into a .zip or a .tar.gz whose bytes depend on nothing but the files in it
and the time given: whoever builds it, wherever, under whatever umask, time zone or locale.

Usage: archive.py EPOCH OUTPUT FOLDER

The archive holds FOLDER itself and everything in it, in the order of their names, and
every member takes the time EPOCH (seconds since 1970, as SOURCE_DATE_EPOCH has it). A
tarball holds the folders too, names root as the owner of all, and gives them the mode 0755
if they are folders or programs, 0644 if not. A ZIP, as Windows makes them, holds the files
alone, with no owner and no Unix mode, and its times are UTC.
"""
import gzip
import os
import sys
import tarfile
import time
import zipfile


def members(folder):
    """The paths below folder's parent, folder first, each folder before what it holds."""
    top = os.path.dirname(os.path.abspath(folder))
    found = []
    for where, folders, files in os.walk(folder):
        folders.sort()
        found.append(os.path.relpath(where, top))
        found += sorted(os.path.relpath(os.path.join(where, f), top) for f in files)
    return top, found


def is_program(path):
    return os.path.isdir(path) or os.access(path, os.X_OK)


def pack_zip(output, top, names, epoch):
    stamp = time.gmtime(epoch)[:6]
    with zipfile.ZipFile(output, 'w') as archive:
        for name in names:
            path = os.path.join(top, name)
            if os.path.isdir(path):
                continue
            member = zipfile.ZipInfo(name.replace(os.sep, '/'), date_time=stamp)
            # Made on a FAT file system, with no attribute but the one of a new file.
            member.create_system = 0
            member.external_attr = 0x20
            member.compress_type = zipfile.ZIP_DEFLATED
            with open(path, 'rb') as f:
                archive.writestr(member, f.read(), compresslevel=9)


def pack_tarball(output, top, names, epoch):
    with open(output, 'wb') as raw, \
            gzip.GzipFile(filename='', mode='wb', fileobj=raw, mtime=0) as packed, \
            tarfile.open(fileobj=packed, mode='w', format=tarfile.USTAR_FORMAT) as archive:
        for name in names:
            path = os.path.join(top, name)
            member = archive.gettarinfo(path, arcname=name.replace(os.sep, '/'))
            member.mtime = epoch
            member.mode = 0o755 if is_program(path) else 0o644
            member.uid = member.gid = 0
            member.uname = member.gname = 'root'
            if member.isfile():
                with open(path, 'rb') as f:
                    archive.addfile(member, f)
            else:
                archive.addfile(member)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.strip().split('\n\n')[1])
    epoch, output, folder = int(sys.argv[1]), sys.argv[2], sys.argv[3]
    top, names = members(folder)
    if output.endswith('.zip'):
        pack_zip(output, top, names, epoch)
    elif output.endswith('.tar.gz'):
        pack_tarball(output, top, names, epoch)
    else:
        sys.exit(f'archive: {output} ends neither in .zip nor in .tar.gz')


if __name__ == '__main__':
    main()

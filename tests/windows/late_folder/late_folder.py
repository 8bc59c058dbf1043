#!/usr/bin/python3
"""A folder that answers every look inside it late, as a network share whose
server is gone: each answer waits until a release file exists, or until the
delay has passed. It holds a stand-in game (UT\\System with its executable).

usage: late_folder.py MOUNTPOINT RELEASE_FILE [DELAY_SECONDS]
"""
import errno
import os
import stat
import sys
import time

import fusepy

FOLDERS = {"/": ["UT"], "/UT": ["System", "Maps"], "/UT/System": [], "/UT/Maps": []}
FILES = {"/UT/System/UnrealTournament.exe": b"MZ stand-in"}


class LateFolder(fusepy.Operations):
    def __init__(self, release, delay):
        self.release = release
        self.delay = delay

    def wait(self):
        end = time.monotonic() + self.delay
        while time.monotonic() < end and not os.path.exists(self.release):
            time.sleep(0.1)

    def getattr(self, path, fh=None):
        if path != "/":
            self.wait()
        now = time.time()
        if path in FOLDERS:
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_size=0,
                        st_ctime=now, st_mtime=now, st_atime=now)
        if path in FILES:
            return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=len(FILES[path]),
                        st_ctime=now, st_mtime=now, st_atime=now)
        raise fusepy.FuseOSError(errno.ENOENT)

    def readdir(self, path, fh):
        self.wait()
        names = list(FOLDERS.get(path, []))
        names += [f.rsplit("/", 1)[1] for f in FILES if f.rsplit("/", 1)[0] == path]
        return [".", ".."] + names

    def read(self, path, size, offset, fh):
        self.wait()
        return FILES[path][offset:offset + size]


if __name__ == "__main__":
    mountpoint, release = sys.argv[1], sys.argv[2]
    delay = float(sys.argv[3]) if len(sys.argv) > 3 else 30.0
    fusepy.FUSE(LateFolder(release, delay), mountpoint, foreground=True, nothreads=False,
                ro=True)

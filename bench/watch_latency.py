#!/usr/bin/env python3
"""How long a song copied into, or deleted from, a watched music folder takes
to show in the library: lirava -b -i runs on a folder; ROUNDS times a song is
copied in, then ROUNDS times one is deleted, and each time `count` is asked
every 5 ms until it shows the change. Prints the median and the longest.

Usage: bench/watch_latency.py LIRAVA SONG [ROUNDS]    (SONG: any MP3 file)
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    lirava, song = sys.argv[1], sys.argv[2]
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 10
    work = tempfile.mkdtemp(prefix="lirava-watch-")
    music = os.path.join(work, "music", "Band")
    os.makedirs(music)
    env = dict(os.environ, CASCADE_HOME=os.path.join(work, "home"), CASCADE_ECP_PORT="0",
               SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    child = subprocess.Popen([lirava, "-b", "-i", "-s", os.path.join(work, "music")],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    try:
        port = None
        for raw in child.stdout:
            found = re.match(rb"Control channel listening on port (\d+)", raw)
            if found:
                port = int(found.group(1))
            if raw.startswith(b"After loading all songs") and port:
                break
        if not port:
            sys.exit(f"{lirava} did not start")
        connection = socket.create_connection(("127.0.0.1", port))
        replies = connection.makefile("rb")

        def count():
            connection.sendall(b"liravaApp count\n")
            reply = b""
            while (line := replies.readline()) not in (b".\n", b""):
                reply += line
            return int(reply)

        def timed(change, songs):
            began = time.monotonic()
            change()
            while count() != songs:
                time.sleep(0.005)
            elapsed = time.monotonic() - began
            time.sleep(0.5)  # the next change comes in a batch of its own
            return elapsed

        names = [os.path.join(music, f"{i}.mp3") for i in range(rounds)]
        added = [timed(lambda n=name: shutil.copy(song, n), i + 1) for i, name in enumerate(names)]
        deleted = [timed(lambda n=name: os.remove(n), rounds - 1 - i)
                   for i, name in enumerate(names)]
    finally:
        child.terminate()
        child.wait()
        shutil.rmtree(work, ignore_errors=True)
    for what, times in (("copied in", added), ("deleted", deleted)):
        times.sort()
        print(f"{what:10s} median {times[len(times) // 2] * 1000:5.0f} ms, "
              f"longest {times[-1] * 1000:5.0f} ms")


if __name__ == "__main__":
    main()

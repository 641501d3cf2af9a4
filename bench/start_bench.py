#!/usr/bin/env python3
"""Start benchmark: lirava -b -n from a song database of N songs, timed from
the launch until the scanner reports "After loading all songs", with the
memory per song (VmRSS growth from "Before loading db" to "After loading all
songs", over the songs) and the processor time used until then. Runs each
start REPEAT times and prints the medians, and checks that the starts write
back byte for byte the file the first one wrote (the write/read/write round
trip; 1,000,000 songs make the large one).

Usage: bench/start_bench.py LIRAVA MAKE_DB WORK_DIR SONGS [REPEAT [ARTISTS ALBUMS]]
       (ARTISTS ALBUMS: make_db's other shape, such as 20000 80000)
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import time


def rss_kib(line):
    match = re.search(r"VmRSS:\s+(\d+) kB", line)
    return int(match.group(1)) if match else None


def cpu_seconds(pid):
    """User and system time of the process so far: steadier than the wall
    clock on a machine shared with other work."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def start_once(lirava, home):
    env = dict(os.environ, CASCADE_HOME=home, CASCADE_ECP_PORT="0",
               SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    begin = time.monotonic()
    child = subprocess.Popen([lirava, "-b", "-n", "-d", "3", "-s", "/nonexistent"],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    before = after = None
    read_seconds = None
    seconds = None
    for raw in child.stdout:
        line = raw.decode("utf-8", "replace")
        if line.startswith("Before loading db"):
            before = rss_kib(line)
        elif line.startswith("After loading db"):
            read_seconds = time.monotonic() - begin
        elif line.startswith("After loading all songs"):
            seconds = time.monotonic() - begin
            cpu = cpu_seconds(child.pid)
            after = rss_kib(line)
            break
    child.terminate()
    child.wait()
    if seconds is None or before is None or after is None:
        sys.exit("lirava did not report its start; run it by hand with -d 3")
    return seconds, read_seconds, (after - before) * 1024, cpu


def main():
    if len(sys.argv) not in (5, 6, 8):
        sys.exit(__doc__)
    lirava, make_db, work, songs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    repeat = int(sys.argv[5]) if len(sys.argv) >= 6 else 5
    shape = sys.argv[6:8]
    home = os.path.join(work, f"start{songs}" + ("-" + "x".join(shape) if shape else ""))
    database = os.path.join(home, "apps", "lirava", ".lirava_song.db")
    if not os.path.exists(database):
        shutil.rmtree(home, ignore_errors=True)
        os.makedirs(os.path.dirname(database))
        subprocess.run([make_db, database, str(songs), "/music"] + shape, check=True,
                       stdout=subprocess.DEVNULL)
    start_once(lirava, home)  # writes the settings and the database in walk order
    with open(database, "rb") as file:
        written = file.read()
    runs = [start_once(lirava, home) for _ in range(repeat)]
    with open(database, "rb") as file:
        round_trip = "byte-identical" if file.read() == written else "DIFFERENT"
    del written
    total = statistics.median(run[0] for run in runs)
    read = statistics.median(run[1] for run in runs)
    grown = statistics.median(run[2] for run in runs)
    cpu = statistics.median(run[3] for run in runs)
    print(f"== Start from a database of {songs} songs (-n), median of {repeat} ==")
    print(f"database read and filed:          {read:8.3f} s")
    print(f"until \"After loading all songs\":  {total:8.3f} s   (read, write back, sort)")
    print(f"processor time until then:        {cpu:8.3f} s   (user + system)")
    print(f"RSS growth:                       {grown / 2**20:8.1f} MiB   "
          f"{grown / songs:6.0f} bytes per song")
    print(f"database written, read and written again: {round_trip}")
    print("runs (total s, read s, growth MiB, processor s): " +
          ", ".join(f"({t:.3f}, {r:.3f}, {g / 2**20:.1f}, {c:.2f})" for t, r, g, c in runs))


if __name__ == "__main__":
    main()

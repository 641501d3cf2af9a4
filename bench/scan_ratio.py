#!/usr/bin/env python3
"""Full scan against its floor, repeated: REPEAT rounds of the floor
(scan_floor DIR: open each file, read 4 KiB and the last 128 bytes) and a full
scan (lirava -b -i -s DIR with a fresh home, until "After loading all
songs"), each round warm, interleaved so that both see the same load. Prints
the medians, the median of the per-round ratios and the processor time of
the scan. With more than one LIRAVA each is scanned in every round (to
compare two builds in the same run).

Usage: bench/scan_ratio.py SCAN_FLOOR DIR REPEAT LIRAVA [LIRAVA...]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def scan_once(lirava, directory):
    home = tempfile.mkdtemp(prefix="lirava-scan-")
    env = dict(os.environ, CASCADE_HOME=home, CASCADE_ECP_PORT="0",
               SDL_AUDIODRIVER="dummy", SDL_VIDEODRIVER="offscreen")
    begin = time.monotonic()
    child = subprocess.Popen([lirava, "-b", "-i", "-d", "3", "-s", directory],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env)
    seconds = cpu = None
    for raw in child.stdout:
        if raw.startswith(b"After loading all songs"):
            seconds = time.monotonic() - begin
            cpu = cpu_seconds(child.pid)
            break
    child.terminate()
    child.wait()
    shutil.rmtree(home, ignore_errors=True)
    if seconds is None:
        sys.exit(f"{lirava} did not finish its scan")
    return seconds, cpu


def floor_once(scan_floor, directory):
    begin = time.monotonic()
    subprocess.run([scan_floor, directory], check=True, stdout=subprocess.DEVNULL)
    return time.monotonic() - begin


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    scan_floor, directory, repeat, builds = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4:]
    floor_once(scan_floor, directory)
    for lirava in builds:
        scan_once(lirava, directory)  # warm
    floors = []
    scans = {lirava: [] for lirava in builds}
    for _ in range(repeat):
        floors.append(floor_once(scan_floor, directory))
        for lirava in builds:
            scans[lirava].append(scan_once(lirava, directory))
    floor = statistics.median(floors)
    print(f"== Full scan of {directory}, median of {repeat} warm rounds ==")
    print(f"floor (open, read 4 KiB + 128 B):  {floor:8.3f} s")
    for lirava in builds:
        runs = scans[lirava]
        wall = statistics.median(run[0] for run in runs)
        cpu = statistics.median(run[1] for run in runs)
        ratio = statistics.median(run[0] / f for run, f in zip(runs, floors))
        print(f"{lirava}:\n  scan {wall:8.3f} s, processor {cpu:6.3f} s, "
              f"ratio scan / floor {ratio:5.2f} (per-round median)")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Playback benchmark of the real program, headless.

1. Processor time of Lirava playing a 30-second MP3 and a 30-second FLAC file
   (SDL's dummy audio driver, which takes samples at the speed of a sound card
   and drops them), measured over the 20 seconds from 5 s to 25 s after the
   playback-begin report, so that start-up and shutdown (loading libraries,
   the first calls into them) are left out; against `ffmpeg -i FILE -f null -`
   decoding the same file (the floor), scaled to the same 20 of 30 seconds.
2. Processor time while stopped and while paused, over 10 seconds each.
3. Delay from a `next` command to the new song's playback-begin report, for
   local files (median and worst of 10).

Usage: bench/playback_bench.py [BUILD_DIR]   (default build/release; built if missing)
"""

import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build", "release")
LIRAVA = os.path.join(BUILD, "lirava")
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def build():
    subprocess.run(["cmake", "-S", SOURCE, "-B", BUILD, "-G", "Ninja",
                    "-DCMAKE_BUILD_TYPE=Release", "-DLIRAVA_TESTS=OFF"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j", "2", "--target", "lirava"],
                   check=True, stdout=subprocess.DEVNULL)


def tone(path, seconds, *options):
    subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                    f"sine=frequency=440:duration={seconds}", "-ac", "2", *options, path],
                   check=True)


def cpu_seconds(pid):
    """User and system time of a running process, from /proc."""
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def start(args, home, audio_file):
    env = dict(os.environ, CASCADE_HOME=home, CASCADE_ECP_PORT="0",
               SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=audio_file,
               SDL_VIDEODRIVER="offscreen")
    process = subprocess.Popen([LIRAVA, *args], env=env, stdout=subprocess.PIPE,
                               stderr=subprocess.STDOUT, text=True, bufsize=1)
    port = None
    while port is None:
        line = process.stdout.readline()
        if not line:
            raise RuntimeError("lirava ended before its control channel listened")
        match = re.match(r"Control channel listening on port (\d+)", line)
        if match:
            port = int(match.group(1))
    return process, port


def command(port, word):
    with socket.create_connection(("127.0.0.1", port)) as connection:
        connection.sendall(f"liravaApp {word}\n".encode())
        reply = b""
        while not reply.endswith(b"\n.\n"):
            chunk = connection.recv(4096)
            if not chunk:
                break
            reply += chunk
    return reply.decode()


WINDOW_START, WINDOW_END, SONG_SECONDS = 5, 25, 30


def play_cpu(work, path):
    """Processor seconds of a headless run playing `path`, over the window."""
    home = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, CASCADE_HOME=home, CASCADE_ECP_PORT="0", SDL_AUDIODRIVER="dummy")
    process = subprocess.Popen([LIRAVA, "-b", "-d", "2", "-f", path], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    try:
        while not process.stdout.readline().startswith("Audio playback started"):
            pass
        begun = time.monotonic()
        time.sleep(WINDOW_START)
        before = cpu_seconds(process.pid)
        time.sleep(WINDOW_END - WINDOW_START - (time.monotonic() - begun - WINDOW_START))
        return cpu_seconds(process.pid) - before
    finally:
        process.terminate()
        process.wait()


def floor_cpu(path):
    result = subprocess.run(["/usr/bin/time", "-f", "%U %S", "ffmpeg", "-loglevel", "error",
                             "-i", path, "-f", "null", "-"], capture_output=True, text=True,
                            check=True)
    user, system = map(float, result.stderr.strip().splitlines()[-1].split())
    return user + system


def idle_cpu(work, library):
    home = tempfile.mkdtemp(dir=work)
    process, port = start(["-b", "-i", "-s", library], home, os.path.join(work, "idle.raw"))
    try:
        time.sleep(2)
        before = cpu_seconds(process.pid)
        time.sleep(10)
        stopped = cpu_seconds(process.pid) - before
        command(port, "play")
        time.sleep(2)
        command(port, "pause")
        time.sleep(1)
        before = cpu_seconds(process.pid)
        time.sleep(10)
        paused = cpu_seconds(process.pid) - before
        return stopped, paused
    finally:
        process.terminate()
        process.wait()


def next_delays(work, library):
    home = tempfile.mkdtemp(dir=work)
    process, port = start(["-b", "-i", "-d", "2", "-s", library], home,
                          os.path.join(work, "next.raw"))
    delays = []
    try:
        command(port, "play")
        begun = 0
        while begun < 1:
            line = process.stdout.readline()
            begun += line.startswith("Audio playback started")
        for _ in range(10):
            time.sleep(0.5)
            sent = time.monotonic()
            command(port, "next")
            while not process.stdout.readline().startswith("Audio playback started"):
                pass
            delays.append((time.monotonic() - sent) * 1000)
        return delays
    finally:
        process.terminate()
        process.wait()


def main():
    if not os.path.exists(LIRAVA):
        build()
    with tempfile.TemporaryDirectory() as work:
        mp3 = os.path.join(work, "song.mp3")
        flac = os.path.join(work, "song.flac")
        tone(mp3, 30, "-b:a", "192k")
        tone(flac, 30)
        window = (WINDOW_END - WINDOW_START) / SONG_SECONDS
        for name, path in (("MP3", mp3), ("FLAC", flac)):
            cpu = play_cpu(work, path)
            floor = floor_cpu(path) * window
            print(f"{name}: lirava {cpu:.3f} s of processor over {WINDOW_END - WINDOW_START} s "
                  f"of playing; ffmpeg decode floor {floor:.3f} s; ratio {cpu / floor:.2f}")

        library = os.path.join(work, "library", "Artist", "Album")
        os.makedirs(library)
        for number in range(1, 4):
            tone(os.path.join(library, f"0{number}-Song.flac"), 60)
        stopped, paused = idle_cpu(work, os.path.join(work, "library"))
        print(f"idle: {stopped * 10:.2f}% of a core while stopped, "
              f"{paused * 10:.2f}% while paused (10 s each)")
        delays = next_delays(work, os.path.join(work, "library"))
        print(f"next -> playback begin: median {statistics.median(delays):.0f} ms, "
              f"worst {max(delays):.0f} ms over {len(delays)}")


if __name__ == "__main__":
    main()

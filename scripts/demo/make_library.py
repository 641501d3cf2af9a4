"""Makes the demo library: a dozen short pieces in several formats, tagged
in several scripts, most with cover art (embedded, or as the album folder's
cover.jpg)."""

import os
import subprocess
import sys
import tempfile

from catalogue import ALBUMS
from compose import compose
from covers import cover
from synth import mix, write_wav
from tagging import tag_file

ENCODERS = {
    "mp3": ["-c:a", "libmp3lame", "-q:a", "3"],
    "flac": ["-c:a", "flac"],
    "ogg": ["-c:a", "libvorbis", "-q:a", "5"],
    "m4a": ["-c:a", "aac", "-b:a", "160k", "-movflags", "+faststart"],
    "wma": ["-c:a", "wmav2", "-b:a", "160k"],
    "wv": ["-c:a", "wavpack"],
}


def safe_name(text):
    return "".join("_" if c in '/\\:*?"<>|' else c for c in text)


def main(directory):
    total = sum(len(album["tracks"]) for album in ALBUMS)
    done = 0
    with tempfile.TemporaryDirectory() as scratch:
        for album in ALBUMS:
            folder = os.path.join(directory, safe_name(album["artist"]), safe_name(album["album"]))
            os.makedirs(folder, exist_ok=True)
            picture = cover(album["album"], album["artist"])
            if album["art"] == "folder":
                with open(os.path.join(folder, "cover.jpg"), "wb") as out:
                    out.write(picture)
            for number, track in enumerate(album["tracks"], start=1):
                done += 1
                print(f"  [{done}/{total}] {album['artist']} - {track['title']}", flush=True)
                events, drums, seconds = compose(track["piece"])
                wav = os.path.join(scratch, "piece.wav")
                write_wav(wav, mix(events, drums, seconds, track["piece"]["seed"], track["piece"].get("room", 0.35)))
                path = os.path.join(folder, f"{number:02d} {safe_name(track['title'])}.{album['format']}")
                subprocess.run(["ffmpeg", "-nostdin", "-loglevel", "error", "-y", "-i", wav,
                                *ENCODERS[album["format"]], path], check=True)
                tag_file(path, album, track, number,
                         picture if album["art"] == "embedded" else None)


if __name__ == "__main__":
    main(sys.argv[1])

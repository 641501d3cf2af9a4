#!/usr/bin/env python3
"""Makes a library of tagged files of several formats, in equal parts.

For each format, one short sine is encoded with ffmpeg (Musepack: with
mpcenc, from musepack-tools) and tagged with placeholder texts of fixed width;
each copy then gets its own artist, album, title, track, year and genre
written over the placeholders, so every size and offset in the file stays
valid (an Ogg page whose bytes change gets its checksum again). The copies
follow the layout and names of make_tagged_library.py:
ROOT/Artist/Album/NN-Title.ext, the formats taking turns file by file.

Usage: make_mixed_library.py ROOT FILES ARTISTS ALBUMS FORMAT...
FORMAT: mp3 flac ogg opus m4a wma wv mpc aiff wav
"""

import os
import subprocess
import sys
import tempfile

from make_tagged_library import library_songs

# ffmpeg's options for each format; the tags follow from PLACEHOLDERS.
FFMPEG_OPTIONS = {
    "mp3": ["-c:a", "libmp3lame", "-id3v2_version", "3", "-write_id3v1", "0"],
    "flac": ["-c:a", "flac"],
    "ogg": ["-c:a", "libvorbis"],
    "m4a": ["-c:a", "aac", "-movflags", "+faststart"],
    "wma": ["-c:a", "wmav2"],
    "wv": ["-c:a", "wavpack"],
    "opus": ["-c:a", "libopus"],
    "aiff": ["-write_id3v2", "1"],
    "wav": [],  # ffmpeg writes the texts as a LIST/INFO chunk
}

# Placeholder texts, each as wide as every value that replaces it.
PLACEHOLDERS = {
    "title": "Song QQQQQ",
    "artist": "Artist QQQ",
    "album": "Album QQQQ",
    "track": "qq",
    "year": "19QQ",
    "genre": "Genre QQQ",
}

# The key ffmpeg is given for the year, where its own name ("date") would
# not land in the frame or item that taggers use for it.
YEAR_KEYS = {"mp3": "TYER", "wv": "Year", "wma": "WM/Year"}

# MP4 keeps the track number as a binary item: written as this number, then
# found and replaced by position.
MP4_TRACK = 42


def values(song):
    artist = song["artist"]
    return {
        "title": f"Song {song['index']:05d}",
        "artist": song["artist_name"],
        "album": song["album_name"],
        "track": f"{song['track']:02d}",
        "year": str(1960 + artist % 60),
        "genre": f"Genre {artist % 148:03d}",
    }


def encode_sample(fmt, directory):
    """Encodes the tagged sample of FMT in DIRECTORY and returns its bytes."""
    path = os.path.join(directory, "sample." + fmt)
    sine = ["ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=0.5"]
    if fmt == "mpc":
        wav = os.path.join(directory, "sample.wav")
        subprocess.run(sine + ["-ar", "44100", wav], check=True)
        tags = []
        for key, name in (("title", "Title"), ("artist", "Artist"), ("album", "Album"),
                          ("track", "Track"), ("year", "Year"), ("genre", "Genre")):
            tags += ["--tag", f"{name}={PLACEHOLDERS[key]}"]
        subprocess.run(["mpcenc", "--silent", "--overwrite"] + tags + [wav, path], check=True)
    else:
        metadata = []
        for key, text in PLACEHOLDERS.items():
            if key == "year":
                key = YEAR_KEYS.get(fmt, "date")
            if fmt == "m4a" and key == "track":
                text = str(MP4_TRACK)
            metadata += ["-metadata", f"{key}={text}"]
        subprocess.run(sine + FFMPEG_OPTIONS[fmt] + metadata +
                       ["-fflags", "+bitexact", "-flags:a", "+bitexact", path], check=True)
    with open(path, "rb") as f:
        return f.read()


def placeholder_spots(fmt, sample):
    """Where each placeholder lies in SAMPLE: a list of (offset, field,
    encoding). Fails unless every field is found, the track exactly once."""
    spots = []
    for field, text in PLACEHOLDERS.items():
        if fmt == "m4a" and field == "track":
            continue
        found = 0
        for encoding in ("latin-1", "utf-16-le"):
            needle = text.encode(encoding)
            at = sample.find(needle)
            while at >= 0:
                spots.append((at, field, encoding))
                found += 1
                at = sample.find(needle, at + len(needle))
        if found == 0 or (field == "track" and found != 1):
            sys.exit(f"make_mixed_library: the {fmt} sample holds the {field} "
                     f"placeholder {found} times")
    return spots


def mp4_track_offset(sample):
    """The offset of the track number in an M4A sample's trkn item: after the
    item's header and its data atom's header, version and flags, locale and
    two reserved bytes."""
    at = sample.find(b"trkn")
    offset = at + 4 + 16 + 2
    if at < 0 or sample[at + 8:at + 12] != b"data" or \
            int.from_bytes(sample[offset:offset + 2], "big") != MP4_TRACK:
        sys.exit("make_mixed_library: no trkn item in the m4a sample")
    return offset


def ogg_crc_table():
    table = []
    for byte in range(256):
        crc = byte << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
        table.append(crc & 0xFFFFFFFF)
    return table


OGG_CRC_TABLE = ogg_crc_table()


def ogg_pages(data):
    """The (start, end) of each Ogg page in DATA."""
    pages = []
    at = 0
    while data[at:at + 4] == b"OggS":
        segments = data[at + 26]
        body = sum(data[at + 27:at + 27 + segments])
        end = at + 27 + segments + body
        pages.append((at, end))
        at = end
    return pages


def fix_ogg_crc(data, start, end):
    data[start + 22:start + 26] = b"\0\0\0\0"
    crc = 0
    table = OGG_CRC_TABLE
    for byte in memoryview(data)[start:end]:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ table[(crc >> 24) ^ byte]
    data[start + 22:start + 26] = crc.to_bytes(4, "little")


def main():
    root, files, artists, albums = sys.argv[1], *map(int, sys.argv[2:5])
    formats = sys.argv[5:]
    if not formats or any(f not in FFMPEG_OPTIONS and f != "mpc" for f in formats):
        sys.exit(__doc__)

    samples = []
    with tempfile.TemporaryDirectory() as scratch:
        for fmt in formats:
            sample = encode_sample(fmt, scratch)
            spots = placeholder_spots(fmt, sample)
            track_offset = mp4_track_offset(sample) if fmt == "m4a" else None
            pages = []
            if fmt in ("ogg", "opus"):
                pages = [p for p in ogg_pages(sample)
                         if any(p[0] <= at < p[1] for at, _, _ in spots)]
            samples.append((fmt, sample, spots, track_offset, pages))

    for song in library_songs(files, artists, albums):
        fmt, sample, spots, track_offset, pages = samples[song["index"] % len(samples)]
        texts = values(song)
        data = bytearray(sample)
        for at, field, encoding in spots:
            text = texts[field].encode(encoding)
            data[at:at + len(text)] = text
        if track_offset is not None:
            data[track_offset:track_offset + 2] = song["track"].to_bytes(2, "big")
        for start, end in pages:
            fix_ogg_crc(data, start, end)
        directory = os.path.join(root, song["directory"])
        os.makedirs(directory, exist_ok=True)
        with open(os.path.join(directory, f"{song['track']:02d}-{texts['title']}.{fmt}"),
                  "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()

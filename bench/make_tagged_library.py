#!/usr/bin/env python3
"""Makes a library of tagged MP3 files from one short MP3 without tags.

Each copy gets its own ID3v2.3 tag (artist, album, title, track, year, genre),
so the tags are realistic and distinct. Layout: ROOT/Artist/Album/NN-Title.mp3.

Usage: make_tagged_library.py AUDIO.mp3 ROOT FILES ARTISTS ALBUMS
"""

import os
import sys


def text_frame(frame_id, text):
    body = b"\x00" + text.encode("latin-1")  # encoding 0: ISO-8859-1
    return frame_id.encode() + len(body).to_bytes(4, "big") + b"\x00\x00" + body


def id3v2_tag(frames):
    body = b"".join(text_frame(k, v) for k, v in frames)
    size = len(body)
    syncsafe = bytes((size >> shift) & 0x7F for shift in (21, 14, 7, 0))
    return b"ID3\x03\x00\x00" + syncsafe + body


def main():
    audio_path, root, files, artists, albums = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:6])
    with open(audio_path, "rb") as f:
        audio = f.read()
    per_album = -(-files // albums)
    albums_per_artist = -(-albums // artists)
    for i in range(files):
        album = i // per_album
        artist = album // albums_per_artist
        track = i % per_album + 1
        artist_name = f"Artist {artist:03d}"
        album_name = f"Album {album:04d}"
        title = f"Song {i:05d} {['Blue', 'Red', 'Night', 'Road', 'Rain'][i % 5]}"
        directory = os.path.join(root, artist_name, album_name)
        os.makedirs(directory, exist_ok=True)
        tag = id3v2_tag([
            ("TPE1", artist_name), ("TALB", album_name), ("TIT2", title),
            ("TRCK", str(track)), ("TYER", str(1960 + artist % 60)), ("TCON", f"({artist % 148})"),
        ])
        with open(os.path.join(directory, f"{track:02d}-{title}.mp3"), "wb") as f:
            f.write(tag + audio)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Makes a library of tagged MP3 files from one short MP3 without tags.

Each copy gets its own ID3v2.3 tag (artist, album, title, track, year, genre),
so the tags are realistic and distinct. Layout: ROOT/Artist/Album/NN-Title.mp3.

Usage: make_tagged_library.py AUDIO.mp3 ROOT FILES ARTISTS ALBUMS
"""

import os
import sys


def library_songs(files, artists, albums):
    """The songs of a library of FILES files: for each, a dict of its artist,
    album and artist numbers, title, track and the directory (relative to the
    root) and file name without extension it goes in."""
    per_album = -(-files // albums)
    albums_per_artist = -(-albums // artists)
    for i in range(files):
        album = i // per_album
        artist = album // albums_per_artist
        track = i % per_album + 1
        artist_name = f"Artist {artist:03d}"
        album_name = f"Album {album:04d}"
        title = f"Song {i:05d} {['Blue', 'Red', 'Night', 'Road', 'Rain'][i % 5]}"
        yield {
            "index": i, "artist": artist, "album": album, "track": track,
            "artist_name": artist_name, "album_name": album_name, "title": title,
            "directory": os.path.join(artist_name, album_name), "stem": f"{track:02d}-{title}",
        }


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
    for song in library_songs(files, artists, albums):
        directory = os.path.join(root, song["directory"])
        os.makedirs(directory, exist_ok=True)
        artist = song["artist"]
        tag = id3v2_tag([
            ("TPE1", song["artist_name"]), ("TALB", song["album_name"]), ("TIT2", song["title"]),
            ("TRCK", str(song["track"])), ("TYER", str(1960 + artist % 60)),
            ("TCON", f"({artist % 148})"),
        ])
        with open(os.path.join(directory, song["stem"] + ".mp3"), "wb") as f:
            f.write(tag + audio)


if __name__ == "__main__":
    main()

"""Writes each format's own tags, and its own picture when one is given."""

import base64

from mutagen.apev2 import APEv2
from mutagen.asf import ASF, ASFByteArrayAttribute
from mutagen.flac import FLAC, Picture
from mutagen.id3 import APIC, ID3, TALB, TCON, TDRC, TIT2, TPE1, TRCK
from mutagen.mp4 import MP4, MP4Cover
from mutagen.oggvorbis import OggVorbis


def flac_picture(data):
    picture = Picture()
    picture.type = 3
    picture.mime = "image/jpeg"
    picture.width = picture.height = 500
    picture.depth = 24
    picture.data = data
    return picture


def asf_picture(data):
    # Type byte, data length, UTF-16 MIME type and empty description, data.
    mime = "image/jpeg".encode("utf-16-le") + b"\0\0"
    return b"\x03" + len(data).to_bytes(4, "little") + mime + b"\0\0" + data


def tag_file(path, album, track, number, picture):
    artist, title, name = album["artist"], track["title"], album["album"]
    year, genre, count = str(album["year"]), album["genre"], len(album["tracks"])
    extension = path.rsplit(".", 1)[1]
    if extension == "mp3":
        tags = ID3()
        tags.add(TIT2(encoding=3, text=title))
        tags.add(TPE1(encoding=3, text=artist))
        tags.add(TALB(encoding=3, text=name))
        tags.add(TDRC(encoding=3, text=year))
        tags.add(TCON(encoding=3, text=genre))
        tags.add(TRCK(encoding=3, text=f"{number}/{count}"))
        if picture:
            tags.add(APIC(encoding=3, mime="image/jpeg", type=3, desc="Cover", data=picture))
        tags.save(path, v2_version=3 if album.get("id3v23") else 4)
    elif extension in ("flac", "ogg"):
        tags = FLAC(path) if extension == "flac" else OggVorbis(path)
        tags.update({"title": title, "artist": artist, "album": name, "date": year,
                     "genre": genre, "tracknumber": str(number)})
        if picture and extension == "flac":
            tags.add_picture(flac_picture(picture))
        elif picture:
            tags["metadata_block_picture"] = [base64.b64encode(flac_picture(picture).write()).decode()]
        tags.save()
    elif extension == "m4a":
        tags = MP4(path)
        tags.update({"\xa9nam": title, "\xa9ART": artist, "\xa9alb": name, "\xa9day": year,
                     "\xa9gen": genre, "trkn": [(number, count)]})
        if picture:
            tags["covr"] = [MP4Cover(picture, imageformat=MP4Cover.FORMAT_JPEG)]
        tags.save()
    elif extension == "wma":
        tags = ASF(path)
        tags.update({"Title": title, "Author": artist, "WM/AlbumTitle": name, "WM/Year": year,
                     "WM/Genre": genre, "WM/TrackNumber": str(number)})
        if picture:
            tags["WM/Picture"] = [ASFByteArrayAttribute(asf_picture(picture))]
        tags.save()
    else:  # WavPack: APEv2
        tags = APEv2()
        tags.update({"Title": title, "Artist": artist, "Album": name, "Year": year,
                     "Genre": genre, "Track": str(number)})
        tags.save(path)

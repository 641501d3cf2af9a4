"""The demo albums: invented artists, names in several scripts, one format
per album, and the rules each piece is composed from."""


def piece(seed, root, mode, bpm, progression, lead, chord_voice, accompaniment, bars=12, **more):
    return dict(seed=seed, root=root, mode=mode, bpm=bpm, progression=progression, lead=lead,
                chord_voice=chord_voice, accompaniment=accompaniment, bars=bars, **more)


ALBUMS = [
    dict(artist="Sigrún Ólafsdóttir", album="Norðurljós", year=2019, genre="Folk", format="mp3",
         art="embedded", tracks=[
             dict(title="Við sjóinn", piece=piece(11, 62, "major", 92, [0, 4, 5, 3], "flute", "pluck", "arpeggio")),
             dict(title="Hafið bláa", piece=piece(12, 57, "minor", 84, [0, 5, 2, 6], "flute", "pluck", "arpeggio", room=0.5)),
             dict(title="Þorpið", piece=piece(13, 65, "major", 104, [0, 3, 4, 0], "pluck", "piano", "strum")),
         ]),
    dict(artist="Mira Okonkwo", album="Glass City", year=2006, genre="Jazz", format="flac",
         art="embedded", tracks=[
             dict(title="Blue Arcade", piece=piece(21, 60, "major", 96, [1, 4, 0, 5], "piano", "piano", "pad", sevenths=True)),
             dict(title="Ninth Floor", piece=piece(22, 63, "major", 112, [1, 4, 0, 0], "organ", "piano", "strum", sevenths=True, drums=True)),
             dict(title="Late Tram", piece=piece(23, 58, "minor", 76, [0, 3, 6, 2], "piano", "pad", "pad", sevenths=True, room=0.5)),
         ]),
    dict(artist="青い鳥", album="夜明けの街", year=2021, genre="Pop", format="m4a",
         art="embedded", tracks=[
             dict(title="朝の光", piece=piece(31, 64, "major", 118, [0, 4, 5, 3], "bell", "saw", "arpeggio", drums=True)),
             dict(title="雨上がり", piece=piece(32, 61, "major", 100, [3, 4, 2, 5], "flute", "pad", "pad", bars=10)),
         ]),
    dict(artist="Белые ночи", album="Северный ветер", year=2018, genre="Electronic", format="ogg",
         art="embedded", tracks=[
             dict(title="Полночь", piece=piece(41, 57, "minor", 124, [0, 5, 2, 6], "saw", "pad", "arpeggio", drums=True, bars=14)),
             dict(title="Огни города", piece=piece(42, 60, "minor", 110, [0, 6, 5, 4], "bell", "saw", "arpeggio", drums=True)),
         ]),
    dict(artist="Ελένη Παππά", album="Καλοκαίρι", year=2020, genre="World", format="wma",
         art="embedded", tracks=[
             dict(title="Θάλασσα", piece=piece(51, 62, "minor", 98, [0, 6, 5, 4], "pluck", "pluck", "strum")),
         ]),
    dict(artist="The Quiet Harbours", album="Lanterns at Low Tide", year=2004, genre="Folk", format="wv",
         art="folder", tracks=[
             dict(title="Salt Road", piece=piece(61, 55, "major", 88, [0, 3, 0, 4], "organ", "pluck", "arpeggio")),
             dict(title="Harbour Lights", piece=piece(62, 59, "major", 80, [0, 5, 3, 4], "flute", "piano", "pad", room=0.45)),
         ]),
]

// Every ID3v2 version and flag in use, read through the file-type reader:
// ID3v2.2, unsynchronisation, extended headers, compressed and encrypted
// frames, flag bytes, and texts after large pictures.

#include <gtest/gtest.h>

#include <string>

#include "tests/tags/id3_fixtures.h"

namespace {

// A UTF-16 title (with a 0xFF in its byte-order mark, so unsynchronisation
// changes it) and Latin-1 artist, album and year.
const std::string TITLE_UTF16("\x01\xff\xfe\x1f\x04\x40\x04", 7);  // "Пр"
// The same two characters in UTF-8: U+041F becomes D0 9F and U+0440 becomes D1 80.
constexpr const char* TITLE = "\xd0\x9f\xd1\x80";
// Encoding byte 0, then Latin-1, where the single byte F6 must come out as the two bytes C3 B6.
const std::string ARTIST("\0Bj\xf6rk", 6);
constexpr const char* ARTIST_UTF8 = "Bj\xc3\xb6rk";

// A picture frame body: encoding, MIME type, type, description, bytes.
std::string apic_body(size_t picture_size) {
    // 14 bytes: the encoding, ten characters of MIME type and their NUL, the picture type, and an
    // empty description that is just its NUL.
    std::string body("\0image/jpeg\0\x03\0", 14);
    return body + std::string(picture_size, '\xff');
}

class Id3VariantsTest : public Id3Test {
  protected:
    // Reads a file that is `tag` and some audio.
    void read_tag(const std::string& tag) {
        // Cleared for each tag, so that a variant that fails to parse can't pass on the texts of
        // the one before. The audio after the tag ends in no ID3v1 block, so every text seen comes
        // from the ID3v2 tag.
        info = {};
        read_file(tag + audio_bytes(300));
    }
};

TEST_F(Id3VariantsTest, EachVariantGivesEveryText) {
    const std::string v23_frames = id3v2_frame("TIT2", TITLE_UTF16) + id3v2_frame("TPE1", ARTIST) +
                                   id3v2_text_frame("TALB", "Album") +
                                   id3v2_text_frame("TYER", "1990");
    // The year must be cut from the recording time "1990-07-15". The encoding byte is a literal of
    // its own because "\x03" would otherwise take the digits after it into the escape.
    const std::string v24_frames = id3v24_frame("TIT2", TITLE_UTF16) +
                                   id3v24_frame("TPE1", ARTIST) +
                                   id3v24_frame("TALB", std::string("\0Album", 6)) +
                                   id3v24_frame("TDRC", std::string("\x03"
                                                                    "1990-07-15",
                                                                    11));
    // Flag 0x02 marks a single frame as unsynchronised. The title's FF FE is stored as FF 00 FE,
    // so its frame claims 8 bytes, not 7. The other frames hold no 0xFF and need no flag.
    const std::string v24_unsync = id3v24_frame("TIT2", unsynchronised(TITLE_UTF16), 0x02) +
                                   id3v24_frame("TPE1", ARTIST) +
                                   id3v24_frame("TALB", std::string("\0Album", 6)) +
                                   id3v24_frame("TDRC", std::string("\x03"
                                                                    "1990",
                                                                    5));
    // Unsynchronised by the tag's flag alone: every frame is.
    const std::string v24_tag_unsync = id3v24_frame("TIT2", unsynchronised(TITLE_UTF16)) +
                                       id3v24_frame("TPE1", ARTIST) +
                                       id3v24_frame("TALB", std::string("\0Album", 6)) +
                                       id3v24_frame("TDRC", std::string("\x03"
                                                                        "1990",
                                                                        5));
    // Ids of three letters and headers of six bytes. This is the one set that also carries a track
    // and a genre, which are checked after the loop.
    const std::string v22_frames = id3v22_frame("TT2", TITLE_UTF16) + id3v22_frame("TP1", ARTIST) +
                                   id3v22_frame("TAL", std::string("\0Album", 6)) +
                                   id3v22_frame("TYE", std::string("\0"
                                                                   "1990",
                                                                   5)) +
                                   id3v22_frame("TRK", std::string("\0"
                                                                   "7/9",
                                                                   4)) +
                                   id3v22_frame("TCO", std::string("\0(17)", 5));
    // v2.3 extended header: 4-byte size of the 6 bytes after it.
    const std::string v23_extended = std::string("\0\0\0\x06", 4) + std::string(6, '\0');
    // v2.4 extended header: syncsafe size counting itself, flag count, flags.
    const std::string v24_extended = std::string("\0\0\0\x06\x01\0", 6);
    // The header is cut to 9 bytes to replace its second flag byte with 0x20, which marks a
    // grouped frame. The group byte 0x42 follows and is part of the frame's size, so that is 7 + 1
    // = 8, and the reader must drop it before the text.
    const std::string v23_grouped =
        id3v2_frame_header("TIT2", static_cast<uint32_t>(TITLE_UTF16.size() + 1)).substr(0, 9) +
        std::string("\x20\x42", 2) + TITLE_UTF16;
    // Flags 0x43 combine grouping (0x40), unsynchronisation (0x02) and a data length (0x01). The
    // data starts with the group byte, then the syncsafe length 7, which is the title's size
    // before the extra zero was put in. The 8 stored bytes of the title come last.
    const std::string v24_data_length =
        id3v24_frame("TIT2", std::string("\x42\0\0\0\x07", 5) + unsynchronised(TITLE_UTF16), 0x43);

    struct Case {
        const char* name;
        std::string tag;
    };
    // The frames after the title, so that a special title frame can take the first place while
    // artist, album and year stay the same.
    const std::string rest23 = v23_frames.substr(id3v2_frame("TIT2", TITLE_UTF16).size());
    const std::string rest24 = v24_frames.substr(id3v24_frame("TIT2", TITLE_UTF16).size());
    // In v2.2 and v2.3 the whole frames area is unsynchronised, headers included. The tag claims
    // the size with the added zeros, but the title frame still claims its original 7 bytes, so the
    // zeros must be removed before the frames are walked. In v2.4 each frame's size counts the
    // stored bytes, so they are removed frame by frame.
    const Case cases[] = {
        {"v2.3", id3v2_header(3, 0, v23_frames.size()) + v23_frames},
        {"v2.4", id3v2_header(4, 0, v24_frames.size()) + v24_frames},
        {"v2.2", id3v2_header(2, 0, v22_frames.size()) + v22_frames},
        {"v2.3 unsynchronised",
         id3v2_header(3, 0x80, unsynchronised(v23_frames).size()) + unsynchronised(v23_frames)},
        {"v2.4 frame unsynchronised", id3v2_header(4, 0, v24_unsync.size()) + v24_unsync},
        {"v2.4 tag unsynchronised", id3v2_header(4, 0x80, v24_tag_unsync.size()) + v24_tag_unsync},
        {"v2.2 unsynchronised",
         id3v2_header(2, 0x80, unsynchronised(v22_frames).size()) + unsynchronised(v22_frames)},
        {"v2.3 extended header", id3v2_header(3, 0x40, v23_extended.size() + v23_frames.size()) +
                                     v23_extended + v23_frames},
        {"v2.4 extended header", id3v2_header(4, 0x40, v24_extended.size() + v24_frames.size()) +
                                     v24_extended + v24_frames},
        {"v2.3 grouped frame",
         id3v2_header(3, 0, v23_grouped.size() + rest23.size()) + v23_grouped + rest23},
        {"v2.4 grouped, data length, unsynchronised",
         id3v2_header(4, 0, v24_data_length.size() + rest24.size()) + v24_data_length + rest24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        read_tag(c.tag);
        EXPECT_STREQ(info.title, TITLE);
        EXPECT_STREQ(info.artist, ARTIST_UTF8);
        EXPECT_STREQ(info.album, "Album");
        EXPECT_STREQ(info.year, "1990");
    }
    // Read again because the loop has left the record holding the last variant, which has no track
    // or genre.
    read_tag(id3v2_header(2, 0, v22_frames.size()) + v22_frames);
    EXPECT_EQ(info.track & TRACK_NUMBER_MASK, 7u);
    EXPECT_STREQ(info.genre, "(17)");
}

TEST_F(Id3VariantsTest, CompressedAndEncryptedFramesAreSkipped) {
    struct Case {
        const char* name;
        char major;
        std::string skipped;
    };
    // Both v2.3 frames claim 9 bytes. The compressed one spends four on the unpacked size, the
    // encrypted one spends one on its method, and filler makes up the rest. In v2.4 the flags are
    // 0x08 for compression, here with the data length 0x01, and 0x04 for encryption.
    const Case cases[] = {
        {"v2.3 compressed", 3,
         id3v2_frame_header("TIT2", 9).substr(0, 9) + std::string("\x80\0\0\0\x10xxxxx", 10)},
        {"v2.3 encrypted", 3,
         id3v2_frame_header("TIT2", 9).substr(0, 9) + std::string("\x40\x01xxxxxxxx", 10)},
        {"v2.4 compressed", 4, id3v24_frame("TIT2", std::string("\0\0\0\x10xxxx", 8), 0x09)},
        {"v2.4 encrypted", 4, id3v24_frame("TIT2", "\x01xxxx", 0x04)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string after =
            c.major == 3 ? id3v2_frame("TPE1", ARTIST) : id3v24_frame("TPE1", ARTIST);
        // The artist comes second, so it is found only if the skipped frame's size is still used
        // to step over it.
        std::string frames = c.skipped + after;
        read_tag(id3v2_header(c.major, 0, frames.size()) + frames);
        // A skipped title leaves the field null, without the "missing" that an empty title frame
        // gives.
        EXPECT_EQ(info.title, nullptr);
        EXPECT_STREQ(info.artist, ARTIST_UTF8);
    }
}

TEST_F(Id3VariantsTest, TextsAfterLargePicturesAreFound) {
    // Two pictures of several megabytes, then the texts.
    const std::string frames = id3v2_frame("APIC", apic_body(3 << 20)) +
                               id3v2_frame("APIC", apic_body(2 << 20)) +
                               id3v2_frame("TIT2", TITLE_UTF16) + id3v2_frame("TPE1", ARTIST);
    // The texts start more than 5 MB into the tag, so a reader that looked at only a first part of
    // it would miss them.
    read_tag(id3v2_header(3, 0, frames.size()) + frames);
    EXPECT_STREQ(info.title, TITLE);
    EXPECT_STREQ(info.artist, ARTIST_UTF8);
    // The pictures are stepped over for their bytes, but their MIME type still sets the art flag.
    EXPECT_NE(info.flags & SONG_ART_ID3, 0u);
}

TEST_F(Id3VariantsTest, DamagedHeadersGiveNoTag) {
    const std::string frames = id3v2_frame("TIT2", TITLE_UTF16);
    struct Case {
        const char* name;
        std::string tag;
    };
    // The frames take 17 bytes, so each of the first three tags is 21 bytes long with an extended
    // header claiming far more, 256 in the first. Adding 4 to 0xffffffff in 32 bits would wrap to
    // 3 and seem to fit. The cut-short header has 2 of its 4 size bytes. Flag 0x40 means an
    // extended header in v2.3 and v2.4 but compression in v2.2, so there the whole tag is refused,
    // although its 12 bytes hold a readable title frame.
    const Case cases[] = {
        {"v2.3 extended header past the tag",
         id3v2_header(3, 0x40, frames.size() + 4) + std::string("\0\0\x01\0", 4) + frames},
        {"v2.3 extended header of 0xffffffff",
         id3v2_header(3, 0x40, frames.size() + 4) + std::string("\xff\xff\xff\xff", 4) + frames},
        {"v2.4 extended header past the tag",
         id3v2_header(4, 0x40, frames.size() + 4) + std::string("\x7f\x7f\x7f\x7f", 4) + frames},
        {"v2.4 extended header cut short", id3v2_header(4, 0x40, 2) + std::string("\0\0", 2)},
        {"compressed v2.2 tag",
         id3v2_header(2, 0x40, 12) + id3v22_frame("TT2", std::string("\0Title", 6))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        read_tag(c.tag);
        EXPECT_EQ(info.title, nullptr);
    }
}

}  // namespace

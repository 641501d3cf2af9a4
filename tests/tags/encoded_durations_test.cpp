// Durations, bitrates, texts and pictures of files that real encoders and
// taggers write, made at test time: ffmpeg's MP3 (constant and variable
// bitrate, with and without an ID3v1 tag), Ogg Vorbis and Opus, and Ogg files
// that mutagen gives a 300 KB picture before their texts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_text.h"
#include "platform/core/cascade_file.h"
#include "tags/generic_parse.h"
#include "tags/id3/id3_parse.h"
#include "tags/id3/id3lib_parse.h"
#include "tags/mpeg/mp3_info.h"
#include "tags/tag_processor.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr uint32_t TRUE_MS = 20000;
constexpr uint32_t WITHIN_MS = 1000;

// Runs `argv` (argv[0] looked up on PATH unless absolute); true when it
// ended well.
bool run(std::vector<std::string> argv) {
    if (argv[0][0] != '/') argv[0] = FindOnPath(argv[0]);
    ChildProcess process;
    if (argv[0].empty() || !process.Start(argv, CleanEnvironmentWith({}))) return false;
    std::optional<int> code = process.WaitForExit();
    EXPECT_TRUE(code && *code == 0) << process.Output();
    return code && *code == 0;
}

// 20 seconds of tone encoded by ffmpeg with `codec` options into `out`.
bool encode(const std::string& out, std::vector<std::string> codec) {
    std::vector<std::string> argv = {"ffmpeg",    "-loglevel",  "error",     "-y",
                                     "-f",        "lavfi",      "-i",        "sine=d=20",
                                     "-metadata", "title=Tone", "-metadata", "artist=Maker",
                                     "-metadata", "album=Waves"};
    argv.insert(argv.end(), codec.begin(), codec.end());
    argv.push_back(out);
    return run(argv);
}

uint64_t file_size(const std::string& path) {
    CascadeFileStream stream;
    return stream.Open(path.c_str()) ? stream.GetLength() : 0;
}

TEST(EncodedDurationsTest, Mp3DurationAndBitrateFromTheAudio) {
    TempDir dir;
    ScopedTextPool pool;
    struct Case {
        const char* file;
        std::vector<std::string> codec;
        bool constant;
    };
    const Case cases[] = {
        {"cbr.mp3", {"-c:a", "libmp3lame", "-b:a", "64k"}, true},
        {"cbr_v1.mp3", {"-c:a", "libmp3lame", "-b:a", "64k", "-write_id3v1", "1"}, true},
        {"vbr.mp3", {"-c:a", "libmp3lame", "-q:a", "4"}, false},
        {"vbr_v1.mp3", {"-c:a", "libmp3lame", "-q:a", "4", "-write_id3v1", "1"}, false},
        // Without the Xing frame the duration comes from the bytes.
        {"cbr_no_xing.mp3", {"-c:a", "libmp3lame", "-b:a", "64k", "-write_xing", "0"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = dir / c.file;
        ASSERT_TRUE(encode(path, c.codec));

        CascadeFileStream stream;
        ASSERT_TRUE(stream.Open(path.c_str()));
        Mp3Info info{};
        ASSERT_TRUE(read_mp3_info(&stream, &info));
        EXPECT_NEAR(info.duration_ms, TRUE_MS, WITHIN_MS);
        if (c.constant) {
            EXPECT_EQ(info.bitrate, 64000u);
        } else {
            // The average: the file's bytes over its length, tags aside.
            double average = file_size(path) * 8.0 / (TRUE_MS / 1000.0);
            EXPECT_NEAR(info.bitrate, average, average * 0.05);
        }

        // Both scanner readers store it.
        for (auto reader : {LiravaID3::find_id3, LiravaID3lib::find_id3}) {
            _obj_info song{};
            reader(path.data(), &song);
            EXPECT_NEAR(song.duration, TRUE_MS, WITHIN_MS);
        }
    }
}

TEST(EncodedDurationsTest, OggVorbisAndOpusFromTheLastPage) {
    TempDir dir;
    ScopedTextPool pool;
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"a.ogg", {"-c:a", "libvorbis"}},
        {"a.opus", {"-c:a", "libopus"}},
        {"b.oga", {"-c:a", "libopus"}},
        {"c.oga", {"-c:a", "flac"}},
    };
    for (const auto& [file, codec] : cases) {
        SCOPED_TRACE(file);
        std::string path = dir / file;
        ASSERT_TRUE(encode(path, codec));
        _obj_info song{};
        ASSERT_EQ(LiravaTAG::find_tag(path.data(), &song), 1);
        EXPECT_STREQ(song.title, "Tone");
        EXPECT_STREQ(song.artist, "Maker");
        EXPECT_STREQ(song.album, "Waves");
        EXPECT_NEAR(song.duration, TRUE_MS, WITHIN_MS);
    }
}

// mutagen: a 300 KB PNG picture first, then texts (one longer than a page).
const char* const MUTAGEN_SCRIPT = R"(
import base64, sys
from mutagen.flac import Picture
from mutagen.oggvorbis import OggVorbis
from mutagen.oggopus import OggOpus
path, png = sys.argv[1], sys.argv[2]
f = (OggOpus if path.endswith('.opus') else OggVorbis)(path)
f.tags.clear()
picture = Picture()
picture.type = 3
picture.mime = 'image/png'
picture.data = open(png, 'rb').read()
f.tags.append(('METADATA_BLOCK_PICTURE', base64.b64encode(picture.write()).decode('ascii')))
f.tags.append(('DESCRIPTION', 'd' * 70000))
f.tags.append(('TITLE', '\u0417\u0432\u0443\u043a'))
f.tags.append(('ARTIST', '\u6b4c\u624b'))
f.tags.append(('ALBUM', '\u0623\u0644\u0628\u0648\u0645'))
f.tags.append(('DATE', '2003'))
f.tags.append(('GENRE', 'Ambient'))
f.tags.append(('TRACKNUMBER', '7'))
f.save()
)";

TEST(EncodedDurationsTest, MutagenPictureBeforeTheTexts) {
    TempDir dir;
    ScopedTextPool pool;
    std::string png = dir / "noise.png";
    // Random pixels do not compress: about 400 KB. (ffmpeg's own noise
    // filters repeat themselves in some versions and compress to half.)
    ASSERT_TRUE(
        run({"ffmpeg", "-loglevel", "error", "-y", "-f", "rawvideo", "-pixel_format", "rgb24",
             "-video_size", "370x370", "-i", "/dev/urandom", "-frames:v", "1", png}));
    ASSERT_GT(file_size(png), 300u * 1024);
    std::string script = dir.write_file("tag.py", MUTAGEN_SCRIPT);
    for (const auto& [file, codec] :
         {std::pair<const char*, const char*>{"m.ogg", "libvorbis"}, {"m.opus", "libopus"}}) {
        SCOPED_TRACE(file);
        std::string path = dir / file;
        ASSERT_TRUE(encode(path, {"-c:a", codec}));
        // Debian's python3, which python3-mutagen serves.
        ASSERT_TRUE(run({"/usr/bin/python3", script, path, png}));

        _obj_info song{};
        ASSERT_EQ(LiravaTAG::find_tag(path.data(), &song), 1);
        EXPECT_STREQ(song.title, "\xd0\x97\xd0\xb2\xd1\x83\xd0\xba");
        EXPECT_STREQ(song.artist, "\xe6\xad\x8c\xe6\x89\x8b");
        EXPECT_STREQ(song.album, "\xd8\xa3\xd9\x84\xd8\xa8\xd9\x88\xd9\x85");
        EXPECT_STREQ(song.year, "2003");
        EXPECT_STREQ(song.genre, "Ambient");
        EXPECT_EQ(song.track & TRACK_NUMBER_MASK, 7u);
        EXPECT_NEAR(song.duration, TRUE_MS, WITHIN_MS);
        EXPECT_NE(song.flags & SONG_ART_TAG, 0u);

        // The picture loads for the screen, at its own size.
        CascadeFileStream stream;
        ASSERT_TRUE(stream.Open(path.c_str()));
        TagProcessor tags;
        ASSERT_NE(tags.SetInputStream(&stream), 0);
        CascadePixels picture;
        ASSERT_TRUE(tags.GetArtwork(&picture));
        EXPECT_EQ(picture.GetRect().width, 370);
        EXPECT_EQ(picture.GetRect().height, 370);
    }
}

}  // namespace

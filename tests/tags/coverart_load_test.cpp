// Loading a song's cover art: the sources in their order, the default image,
// the ID3 APIC picture and the pictures embedded in other tags.

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "library/library_text.h"
#include "platform/core/cascade_file.h"
#include "tags/coverart.h"
#include "tags/generic_parse.h"
#include "tags/id3/id3_parse.h"
#include "tags/tag_processor.h"
#include "tests/support/child_process.h"
#include "tests/support/ffmpeg_tone.h"
#include "tests/support/jpeg_writer.h"
#include "tests/tags/aiff_fixtures.h"
#include "tests/tags/ape_fixtures.h"
#include "tests/tags/id3_fixtures.h"
#include "tests/tags/picture_files.h"
#include "tests/tags/wav_fixtures.h"

namespace {

// Colours are 0xRRGGBB. They differ by 255 in at least one channel, far more than the tolerance of
// 8 used below, so a test can tell by colour which source was loaded.
constexpr uint32_t RED = 0xff0000;
constexpr uint32_t GREEN = 0x00ff00;
constexpr uint32_t BLUE = 0x0000ff;
constexpr uint32_t WHITE = 0xffffff;

// True when every 16th pixel of `picture` is within JPEG's tolerance of
// `rgb` (0xRRGGBB) and opaque.
bool shows(const CascadePixels& picture, uint32_t rgb) {
    // An empty picture has no pixels to compare and would otherwise pass the loops without a
    // single check.
    if (picture.IsEmpty()) return false;
    const CascadeRect rect = picture.GetRect();
    for (int y = 0; y < rect.height; y += 16) {
        for (int x = 0; x < rect.width; x += 16) {
            // Pixels are packed as 0xRRGGBBAA, with alpha in the low byte. Each colour channel
            // therefore sits 8 bits higher than in `rgb`: red is at shift 24 here and at 16 there,
            // so RED is 0xff0000ff as an opaque pixel.
            const uint32_t pixel = picture.GetPixel(x, y);
            if ((pixel & 0xff) != 0xff) return false;
            for (int shift : {8, 16, 24}) {
                int got = (pixel >> shift) & 0xff;
                int want = (rgb >> (shift - 8)) & 0xff;
                if (std::abs(got - want) > 8) return false;
            }
        }
    }
    return true;
}

// True when `picture` shows `rgb` (as `shows`) inside `inside` and is
// transparent everywhere else, sampled every 8th pixel and at the edges of
// `inside`.
bool shows_only_inside(const CascadePixels& picture, uint32_t rgb, CascadeRect inside) {
    const CascadeRect rect = picture.GetRect();
    auto opaque_rgb = [&](uint32_t pixel) {
        if ((pixel & 0xff) != 0xff) return false;
        for (int shift : {8, 16, 24}) {
            if (std::abs(static_cast<int>((pixel >> shift) & 0xff) -
                         static_cast<int>((rgb >> (shift - 8)) & 0xff)) > 8)
                return false;
        }
        return true;
    };
    std::vector<int> xs, ys;
    for (int x = 0; x < rect.width; x += 8) xs.push_back(x);
    for (int y = 0; y < rect.height; y += 8) ys.push_back(y);
    // Four columns are added around the vertical edges: the last one outside, the first and last
    // inside, and the next one outside. Without them, a picture off by one pixel could slip
    // between the samples taken every 8 pixels. For rows, a rectangle at 81 with height 164 adds
    // 80, 81, 244 and 245.
    for (int edge : {inside.x - 1, inside.x, inside.x + inside.width - 1, inside.x + inside.width})
        xs.push_back(edge);
    for (int edge :
         {inside.y - 1, inside.y, inside.y + inside.height - 1, inside.y + inside.height})
        ys.push_back(edge);
    for (int y : ys) {
        for (int x : xs) {
            // Where the rectangle touches the border of the picture, the added edges lie outside
            // it, such as -1 or 327, and must not be read.
            if (x < 0 || y < 0 || x >= rect.width || y >= rect.height) continue;
            const bool in = x >= inside.x && x < inside.x + inside.width && y >= inside.y &&
                            y < inside.y + inside.height;
            const uint32_t pixel = picture.GetPixel(x, y);
            // Outside the rectangle the whole pixel must be 0, colour as well as alpha; there is
            // no tolerance there.
            if (in ? !opaque_rgb(pixel) : pixel != 0) return false;
        }
    }
    return true;
}

bool is_art_sized(const CascadePixels& picture) {
    return picture.GetRect().width == LiravaCoverArt::ART_SIDE &&
           picture.GetRect().height == LiravaCoverArt::ART_SIDE;
}

// A PNG of `width` x `height` in `rgb`, saved by SDL_image.
void write_png_sized(const std::string& path, int width, int height, uint32_t rgb) {
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
    // RGBA8888 keeps alpha in the low byte, so the colour moves up by 8 bits and 0xff makes it
    // opaque.
    SDL_FillRect(surface, nullptr, rgb << 8 | 0xff);
    EXPECT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
}

void write_png(const std::string& path, int side, uint32_t rgb) {
    write_png_sized(path, side, side, rgb);
}

// The body of an ID3v2 APIC frame.
std::string apic_body(char encoding, const std::string& description, const std::string& picture) {
    // The body is the encoding byte, the MIME type with its zero byte, picture type 3 (front
    // cover), the description and the picture. The caller must put the terminator into
    // `description`, one zero byte for Latin-1 or two for UTF-16; nothing is added here.
    return std::string(1, encoding) + "image/jpeg" + '\0' + '\3' + description + picture;
}

// A progressive JPEG whose second scan cannot be decoded (its header is fine).
std::string undecodable_jpeg() {
    JpegPicture picture;
    picture.width = 64;
    picture.height = 64;
    picture.progressive = true;
    std::string bytes = write_jpeg(picture);
    // Index 1 picks the second start-of-scan marker, so the first scan remains intact.
    size_t sos = find_marker(bytes, 0xda, 1);
    // After the two marker bytes and the two length bytes comes the number of components, followed
    // by two bytes for each of them. The next two bytes are the first and last coefficient of the
    // scan.
    const size_t components = static_cast<unsigned char>(bytes[sos + 4]);
    // A band from 40 to 2 starts after its end, which no progressive scan may do. The decoder
    // fails there, after the headers have been accepted.
    bytes[sos + 5 + 2 * components] = 40;
    bytes[sos + 6 + 2 * components] = 2;
    return bytes;
}

// Holds one song record and one loader for a test. SetUp points the record at song.mp3 in a new
// directory and the loader at an images directory that does not exist yet, so a default image is
// there only if the test writes it. Tests choose the art sources by setting the flags of `d_song`,
// then call load(), which returns a reference to `d_target`; the next load replaces what it shows.
class CoverArtLoadTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d_path = d_dir / "song.mp3";
        d_song.path = pool_text(d_path.c_str());
        d_art.set_image_dir((d_dir.path() + "/images/").c_str());
    }

    // The song's art as get_album_art loads it, with what it printed.
    CascadePixels& load(std::string* printed = nullptr) {
        // The loader reports failures on standard output, so the output is captured around the
        // call and can be compared.
        testing::internal::CaptureStdout();
        d_art.get_album_art(&d_song, &d_target);
        std::string out = testing::internal::GetCapturedStdout();
        if (printed) *printed = out;
        return d_target;
    }

    // Declared first and therefore destroyed last, so the pool outlives the song record that holds
    // a path from it.
    ScopedTextPool d_pool;
    TempDir d_dir;
    std::string d_path;
    // Starts zeroed: no art source is set until a test or locate() sets one.
    _obj_info d_song{};
    LiravaCoverArt d_art;
    CascadePixels d_target;
};

TEST_F(CoverArtLoadTest, LastFileFoundIsShownAndThmIsDecodedAsJpeg) {
    d_dir.write_file("cover.jpg", solid_jpeg(1000, 1000, RED));
    write_png(d_dir / "folder.png", 50, BLUE);
    ASSERT_EQ(LiravaCoverArt::locate(d_dir.path().c_str(), &d_song), 1);
    // locate() records the number of the found name in the flag bits; 7 stands for folder.png,
    // which wins over cover.jpg.
    EXPECT_EQ(d_song.flags & SONG_ART_FILE_MASK, 7u << SONG_ART_FILE_SHIFT);
    EXPECT_TRUE(shows(load(), BLUE));
    EXPECT_TRUE(is_art_sized(d_target));  // a PNG of any size fills the frame

    // A second directory keeps the .thm file apart from the two pictures above, which would
    // compete with it.
    TempDir other;
    other.write_file("cover.thm", solid_jpeg(200, 100, GREEN));
    std::string path = other / "song.mp3";
    _obj_info song{};
    song.path = pool_text(path.c_str());
    ASSERT_EQ(LiravaCoverArt::locate(other.path().c_str(), &song), 1);
    d_art.get_album_art(&song, &d_target);
    EXPECT_TRUE(is_art_sized(d_target));
    // 2:1 keeps its shape: 327 x 164 in the middle of the frame.
    EXPECT_TRUE(shows_only_inside(d_target, GREEN, {0, 81, 327, 164}));
}

TEST_F(CoverArtLoadTest, PicturesKeepTheirShapeInTheFrame) {
    struct Case {
        const char* name;
        int width, height;
        CascadeRect shown;  // where the picture lies in the 327 x 327 frame
    };
    // The longer side becomes 327 and the other is rounded: 800 x 400 gives 163.5, so 164, and the
    // top is (327 - 164) / 2 = 81. For 10 x 40 the width is 81.75, so 82, and the left edge is
    // 122. For 4000 x 1 the height would round to 0 but is kept at 1, at (327 - 1) / 2 = 163.
    const Case cases[] = {
        {"cover.jpg", 800, 400, {0, 81, 327, 164}},  {"cover.jpg", 300, 900, {109, 0, 109, 327}},
        {"cover.jpg", 1000, 1000, {0, 0, 327, 327}}, {"cover.png", 654, 327, {0, 81, 327, 164}},
        {"cover.png", 10, 40, {122, 0, 82, 327}},    {"cover.jpg", 4000, 1, {0, 163, 327, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " " + c.name);
        TempDir dir;
        if (std::string(c.name).ends_with(".png")) {
            write_png_sized(dir / c.name, c.width, c.height, BLUE);
        } else {
            dir.write_file(c.name, solid_jpeg(c.width, c.height, BLUE));
        }
        std::string path = dir / "song.mp3";
        _obj_info song{};
        song.path = pool_text(path.c_str());
        ASSERT_EQ(LiravaCoverArt::locate(dir.path().c_str(), &song), 1);
        d_art.get_album_art(&song, &d_target);
        EXPECT_TRUE(is_art_sized(d_target));
        EXPECT_TRUE(shows_only_inside(d_target, BLUE, c.shown));
    }
}

// The tag's picture is blue and the cover file red, so the colour shown tells which source won. A
// picture that cannot be found or decoded must lead to the file, not to an empty frame.
TEST_F(CoverArtLoadTest, Id3PictureLoadsAndABrokenOneFallsToTheFile) {
    const std::string blue = solid_jpeg(400, 400, BLUE);
    d_song.flags |= SONG_ART_ID3;
    struct Case {
        const char* name;
        std::string apic;
        uint32_t shown;
    };
    // The lengths given to std::string keep the zero bytes: "front" with its terminator is 6
    // bytes, and the UTF-16 text is 2 for the mark, 4 for "ab" and 2 for the end. Its literal is
    // split after \xfe because the hex escape would otherwise take in the "a" that follows.
    const Case cases[] = {
        {"latin-1 description", apic_body('\0', std::string("front", 6), blue), BLUE},
        // UTF-16 description "ab" with its byte-order mark and two-byte end.
        {"utf-16 description",
         apic_body('\1',
                   std::string("\xff\xfe"
                               "a\0b\0\0\0",
                               8),
                   blue),
         BLUE},
        {"junk picture", apic_body('\0', std::string(1, '\0'), "not a jpeg"), RED},
        {"undecodable picture", apic_body('\0', std::string(1, '\0'), undecodable_jpeg()), RED},
        {"description without an end", std::string(1, '\0') + "image/jpeg" + '\0' + '\3' + "x",
         RED},
    };
    d_dir.write_file("cover.jpg", solid_jpeg(64, 64, RED));
    d_song.flags |= 1u << SONG_ART_FILE_SHIFT;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The song file is rewritten for each case under the path that the record already holds.
        d_dir.write_file("song.mp3",
                         id3v2_tag(id3v2_text_frame("TIT2", "Song") + id3v2_frame("APIC", c.apic)) +
                             audio_bytes(64));
        EXPECT_TRUE(is_art_sized(load()));
        EXPECT_TRUE(shows(d_target, c.shown));
    }
}

// The same tag is placed in a WAV and an AIFF chunk after other chunks, so both the scanner and
// the loader have to walk the chunks to reach it. The third file holds the tag's bytes as audio
// data, which must not count as a tag.
TEST_F(CoverArtLoadTest, Id3PictureInWavAndAiffChunksIsFoundAndShown) {
    const std::string tag = id3v2_tag(
        id3v2_text_frame("TIT2", "Song") +
        id3v2_frame("APIC", apic_body('\0', std::string(1, '\0'), solid_jpeg(100, 100, BLUE))));
    struct Case {
        const char* name;
        std::string bytes;
        uint32_t shown;
    };
    const Case cases[] = {
        {"song.wav", wave_file(riff_chunk("data", std::string(64, '\0')) + riff_chunk("id3 ", tag)),
         BLUE},
        {"song.aiff",
         aiff_fixture::form(aiff_fixture::comm(1, 100, 16, 8000) + aiff_fixture::ssnd(200) +
                            aiff_fixture::chunk("ID3 ", tag)),
         BLUE},
        // Without an ID3 chunk the loader does not take the file's start for a tag.
        {"bare.wav", wave_file(riff_chunk("data", tag)), RED},
    };
    d_dir.write_file("cover.jpg", solid_jpeg(64, 64, RED));
    ScopedTextPool pool;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = d_dir.write_file(c.name, c.bytes);
        _obj_info song{};
        song.path = path;
        LiravaTAG::find_tag(path.data(), &song);
        // Only the files with a real ID3 chunk get the flag from the scan.
        EXPECT_EQ((song.flags & SONG_ART_ID3) != 0, c.shown == BLUE);
        // The flag is now forced on, for bare.wav too. The loader must then find by itself that
        // there is no ID3 chunk and fall back to cover.jpg, the red one.
        song.flags |= SONG_ART_ID3 | (1u << SONG_ART_FILE_SHIFT);
        d_art.get_album_art(&song, &d_target);
        EXPECT_TRUE(shows(d_target, c.shown));
    }
}

TEST_F(CoverArtLoadTest, ApicSearchStaysInsideTheBuffer) {
    CascadePixels picture;
    ASSERT_TRUE(picture.Create({LiravaCoverArt::ART_SIDE, LiravaCoverArt::ART_SIDE}));
    // A frame claiming more bytes than the buffer holds, and a buffer ending
    // inside an APIC frame's header.
    std::string claiming = id3v2_frame_header("APIC", 1000) + apic_body('\0', "", "x");
    EXPECT_EQ(LiravaID3::get_apic_tag(reinterpret_cast<const unsigned char*>(claiming.data()),
                                      &d_song, claiming.size(), &picture),
              0);
    // The text frame is complete, so the search moves on past it and meets four bytes of a frame
    // name with no size or flags behind them.
    std::string cut = id3v2_frame("TIT2", "ab") + "APIC";
    EXPECT_EQ(LiravaID3::get_apic_tag(reinterpret_cast<const unsigned char*>(cut.data()), &d_song,
                                      cut.size(), &picture),
              0);
}

TEST_F(CoverArtLoadTest, DefaultImageIsDrawnOrEachCallSaysItIsMissing) {
    // The second call must print the message again, so a failed attempt is not silently
    // remembered. The target still gets the full frame size without an image.
    for (int call = 0; call < 2; ++call) {
        std::string printed;
        load(&printed);
        EXPECT_NE(printed.find("Failed to create bitmap for no_cover.png\n"), std::string::npos);
        EXPECT_TRUE(is_art_sized(d_target));
    }
    // Writing this file creates the images directory, which SDL_image would not do when it saves
    // the PNG.
    d_dir.write_file("images/.keep", "");
    // The same loader that failed twice must pick up the image once it is there.
    write_png(d_dir / "images/no_cover.png", LiravaCoverArt::ART_SIDE, WHITE);
    std::string printed;
    EXPECT_TRUE(shows(load(&printed), WHITE));
    EXPECT_EQ(printed, "");

    // An undecodable cover file falls through to the default image.
    d_dir.write_file("cover.jpg", undecodable_jpeg());
    // Name 1 in the table is cover.jpg. With the flag set, the loader tries the file, reports that
    // it could not load it and goes on to the white default image.
    d_song.flags |= 1u << SONG_ART_FILE_SHIFT;
    EXPECT_TRUE(shows(load(&printed), WHITE));
    EXPECT_NE(printed.find("get_cover_art: Failed to load"), std::string::npos);
}

// Each side may go up to 2000 and must be more than 0. The bad sizes break one side at a time, and
// a refused size must leave the earlier one in place.
TEST(TagProcessorArtwork, ScaleDimensionsAreBounded) {
    TagProcessor tags;
    EXPECT_TRUE(tags.SetImageScaleDimensions({2000, 2000}));
    for (CascadeDims bad :
         {CascadeDims{2001, 10}, CascadeDims{10, 2001}, CascadeDims{0, 5}, CascadeDims{-1, 5}}) {
        EXPECT_FALSE(tags.SetImageScaleDimensions(bad));
        EXPECT_EQ(tags.GetImageScaleDimensions().width, 2000);
        EXPECT_EQ(tags.GetImageScaleDimensions().height, 2000);
    }
}

TEST(TagProcessorArtwork, ApePictureLoadsAtTheScaleSize) {
    LiravaCoverArt art;  // keeps the zone open
    TempDir dir;
    // An APE cover item holds a file name, a zero byte and then the picture; the length 6 keeps
    // the zero byte after "c.jpg".
    const std::string path = dir.write_file(
        "song.mpc", std::string(64, 'a') +
                        ape_tag({ape_item("Cover Art (front)",
                                          std::string("c.jpg", 6) + solid_jpeg(300, 300, RED))}));
    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(path.c_str()));
    TagProcessor tags;
    ASSERT_EQ(tags.SetInputStream(&stream), 1);
    ASSERT_TRUE(tags.SetImageScaleDimensions({40, 30}));
    CascadePixels target;
    ASSERT_TRUE(tags.GetArtwork(&target));
    EXPECT_EQ(target.GetRect().width, 40);
    EXPECT_EQ(target.GetRect().height, 30);
    // The square picture fills all of the 40 x 30 target. Had it kept its shape, it would be 30
    // wide in the middle, and the sample at x = 0 would not be red.
    EXPECT_TRUE(shows(target, RED));
    // Loading artwork must neither switch on the writing of picture files nor leave one behind.
    EXPECT_EQ(tags.GetProcessImageEnabled(), 0);
    EXPECT_FALSE(picture_file(TAG_IMAGE_JPEG).has_value());
}

class EmbeddedArtTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d_ffmpeg = FindOnPath("ffmpeg");
        // A skip in SetUp also keeps the test body from running, so the tests can use `d_ffmpeg`
        // without checking it.
        if (d_ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    }

    // An M4A with a title and `cover` attached as its cover picture; "" when
    // ffmpeg fails.
    std::string make_m4a(const std::string& name, const std::string& cover) {
        // The cover gets a neutral ending, so ffmpeg has to recognise JPEG or PNG by content. The
        // video stream is copied rather than encoded, which puts the picture into the M4A in its
        // own format.
        std::string picture = d_dir.write_file(name + ".cover", cover);
        std::string path = d_dir / name;
        ChildProcess process;
        if (!process.Start({d_ffmpeg,
                            "-loglevel",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=d=0.2",
                            "-i",
                            picture,
                            "-metadata",
                            "title=Song",
                            "-map",
                            "0",
                            "-map",
                            "1",
                            "-c:a",
                            "aac",
                            "-c:v",
                            "copy",
                            "-disposition:v",
                            "attached_pic",
                            "-movflags",
                            "+faststart",
                            "-f",
                            "ipod",
                            path},
                           CleanEnvironmentWith({})))
            return "";
        // The exit code can be missing as well as nonzero; both count as a failure and give an
        // empty path.
        std::optional<int> code = process.WaitForExit();
        return code && *code == 0 ? path : "";
    }

    std::string d_ffmpeg;
    ScopedTextPool d_pool;
    TempDir d_dir;
};

// Gives the file argv[1] the JPEG argv[2] as its front cover, the way
// mutagen writes a picture into the file's own tag.
const char* const MUTAGEN_FRONT_COVER = R"(
import base64, struct, sys
path, data = sys.argv[1], open(sys.argv[2], 'rb').read()
kind = path.rsplit('.', 1)[1]
from mutagen.flac import Picture
from mutagen.id3 import APIC
apic = APIC(encoding=1, mime='image/jpeg', type=3, desc='Vorderseite', data=data)
picture = Picture(); picture.type = 3; picture.mime = 'image/jpeg'; picture.data = data
if kind == 'mp3':
    from mutagen.id3 import ID3
    tags = ID3(path); tags.add(apic); tags.save(v2_version=3)
elif kind in ('wav', 'aiff'):
    from mutagen.wave import WAVE
    from mutagen.aiff import AIFF
    f = (WAVE if kind == 'wav' else AIFF)(path); f.add_tags(); f.tags.add(apic); f.save()
elif kind == 'flac':
    from mutagen.flac import FLAC
    f = FLAC(path); f.add_picture(picture); f.save()
elif kind in ('ogg', 'opus'):
    from mutagen.oggvorbis import OggVorbis
    from mutagen.oggopus import OggOpus
    f = (OggVorbis if kind == 'ogg' else OggOpus)(path)
    f['METADATA_BLOCK_PICTURE'] = [base64.b64encode(picture.write()).decode('ascii')]; f.save()
elif kind == 'm4a':
    from mutagen.mp4 import MP4, MP4Cover
    f = MP4(path); f['covr'] = [MP4Cover(data, imageformat=MP4Cover.FORMAT_JPEG)]; f.save()
elif kind == 'wma':
    from mutagen.asf import ASF, ASFByteArrayAttribute
    value = (struct.pack('<BI', 3, len(data)) + 'image/jpeg\0'.encode('utf-16-le') +
             '\0'.encode('utf-16-le') + data)
    f = ASF(path); f['WM/Picture'] = [ASFByteArrayAttribute(value)]; f.save()
elif kind == 'wv':
    from mutagen.apev2 import APEValue, BINARY
    from mutagen.wavpack import WavPack
    f = WavPack(path)
    f['Cover Art (Front)'] = APEValue(b'cover.jpg\0' + data, BINARY); f.save()
)";

// For each format, ffmpeg makes a tone with a title, the script adds a green cover, the scanner
// fills the record, and the loader shows the picture. The test thus covers the flag that the
// scanner sets as well as the loading that depends on it.
TEST_F(EmbeddedArtTest, EveryFormatsFrontCoverAsMutagenWritesItShows) {
    const std::string script = d_dir.write_file("cover.py", MUTAGEN_FRONT_COVER);
    const std::string jpeg = d_dir.write_file("green.jpg", solid_jpeg(200, 200, GREEN));
    struct Case {
        const char* file;
        std::vector<std::string> codec;
        uint32_t flag;  // the record's picture flag
    };
    const Case cases[] = {
        {"a.mp3", {}, SONG_ART_ID3},
        {"b.wav", {}, SONG_ART_ID3},
        {"c.aiff", {}, SONG_ART_ID3},
        {"d.flac", {}, SONG_ART_TAG},
        {"e.ogg", {"-c:a", "libvorbis"}, SONG_ART_TAG},
        {"f.opus", {}, SONG_ART_TAG},
        {"g.m4a", {"-c:a", "aac"}, SONG_ART_TAG},
        {"h.wma", {}, SONG_ART_TAG},
        {"i.wv", {}, SONG_ART_TAG},
    };
    ScopedTextPool pool;
    LiravaCoverArt art;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = d_dir / c.file;
        std::vector<std::string> options = {"-metadata", "title=Tone"};
        options.insert(options.end(), c.codec.begin(), c.codec.end());
        ASSERT_TRUE(make_tone(path, 1, options));
        ChildProcess tagger;
        // Needs python3 at this path with mutagen installed; if the script fails, the test stops
        // here and prints its output.
        ASSERT_TRUE(
            tagger.Start({"/usr/bin/python3", script, path, jpeg}, CleanEnvironmentWith({})));
        ASSERT_EQ(tagger.WaitForExit(), std::optional<int>(0)) << tagger.Output();

        _obj_info song{};
        song.path = pool_text(path.c_str());
        // WAV and AIFF share the ID3 flag with MP3 but are scanned by find_tag, so the flag alone
        // does not choose the scanner.
        const bool mp3 = c.flag == SONG_ART_ID3 && path.ends_with(".mp3");
        EXPECT_EQ(
            mp3 ? LiravaID3::find_id3(path.data(), &song) : LiravaTAG::find_tag(path.data(), &song),
            1);
        EXPECT_STREQ(song.title, "Tone");
        EXPECT_NE(song.flags & c.flag, 0u);
        CascadePixels target;
        art.get_album_art(&song, &target);
        EXPECT_TRUE(shows(target, GREEN)) << std::hex << target.GetPixel(3, 3);
    }
}

TEST_F(EmbeddedArtTest, M4aCoverLoadsThroughGetAlbumArt) {
    std::string jpeg = make_m4a("jpeg.m4a", solid_jpeg(1000, 1000, GREEN));
    ASSERT_FALSE(jpeg.empty());
    std::string png_cover = d_dir / "blue.png";
    // At 90 x 90 the PNG is smaller than the frame and the JPEG larger, so the equal size expected
    // below needs scaling in both directions.
    write_png(png_cover, 90, BLUE);
    std::string png = make_m4a("png.m4a", read_file(png_cover));
    ASSERT_FALSE(png.empty());

    LiravaCoverArt art;
    for (auto [path, rgb, side] : {std::tuple{jpeg, GREEN, LiravaCoverArt::ART_SIDE},
                                   std::tuple{png, BLUE, LiravaCoverArt::ART_SIDE}}) {
        SCOPED_TRACE(path);
        _obj_info song{};
        song.path = pool_text(path.c_str());
        // The flag is set by hand, so this test covers the loader alone and does not depend on a
        // scan.
        song.flags = SONG_ART_TAG;
        CascadePixels target;
        art.get_album_art(&song, &target);
        EXPECT_EQ(target.GetRect().width, side);
        EXPECT_TRUE(shows(target, rgb)) << std::hex << target.GetPixel(3, 3);
    }
}

// A 24-bit big-endian length or 32-bit number, as FLAC's blocks hold them.
std::string be_bytes(uint32_t value, int count) {
    std::string bytes;
    // Goes from the highest wanted byte down: 34 in 3 bytes gives 00 00 22. Bits above `count`
    // bytes are dropped, so the value must fit.
    for (int i = count - 1; i >= 0; --i) bytes += static_cast<char>(value >> (8 * i));
    return bytes;
}

// A FLAC file of 1 s whose PICTURE blocks hold `pictures` (picture type, MIME
// type, bytes) in order; no comment block.
std::string flac_with_pictures(
    const std::vector<std::tuple<uint32_t, std::string, std::string>>& pictures) {
    std::string streaminfo(34, '\0');
    // The rate takes 20 bits: 44100 is 0x0AC44, giving 0a, c4 and the upper half of 42. Then come
    // 3 bits for channels less one (001) and 5 for sample bits less one (01111), which end in the
    // f of f0. The sample count takes the remaining 4 bits and the next 4 bytes.
    streaminfo[10] = '\x0a';  // 44100 Hz, 2 channels, 16 bits, 44100 samples
    streaminfo[11] = '\xc4';
    streaminfo[12] = '\x42';
    streaminfo[13] = '\xf0';
    streaminfo.replace(14, 4, be_bytes(44100, 4));
    std::string file = "fLaC" + std::string(1, '\0') + be_bytes(34, 3) + streaminfo;
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& [type, mime, data] = pictures[i];
        // The fields are picture type, MIME type with its length, an empty description, 16 zero
        // bytes for width, height, depth and colour count, and the data with its length.
        std::string body = be_bytes(type, 4) + be_bytes(static_cast<uint32_t>(mime.size()), 4) +
                           mime + be_bytes(0, 4) + std::string(16, '\0') +
                           be_bytes(static_cast<uint32_t>(data.size()), 4) + data;
        // Block type 6 is PICTURE, and the top bit marks the last block of the metadata.
        // STREAMINFO does not carry that bit, so at least one picture must be given for the
        // metadata to have an end.
        const char header = static_cast<char>(i + 1 == pictures.size() ? 0x86 : 0x06);
        file += std::string(1, header) + be_bytes(static_cast<uint32_t>(body.size()), 3) + body;
    }
    return file;
}

// Both files put another picture first, a back cover (type 4) or one of type 0, and the front
// cover (type 3) second. The loader must choose by type rather than order, and the formats are
// swapped so that preferring JPEG or PNG would fail too.
TEST_F(EmbeddedArtTest, FlacFrontCoverLoadsThroughGetAlbumArt) {
    std::string png_cover = d_dir / "blue.png";
    write_png(png_cover, 90, BLUE);
    const std::string front_jpeg = d_dir.write_file(
        "jpeg.flac", flac_with_pictures({{4, "image/png", read_file(png_cover)},
                                         {3, "image/jpeg", solid_jpeg(400, 400, GREEN)}}));
    const std::string front_png =
        d_dir.write_file("png.flac", flac_with_pictures({{0, "image/jpeg", solid_jpeg(64, 64, RED)},
                                                         {3, "image/png", read_file(png_cover)}}));
    LiravaCoverArt art;
    for (auto [path, rgb] : {std::pair{front_jpeg, GREEN}, std::pair{front_png, BLUE}}) {
        SCOPED_TRACE(path);
        _obj_info song{};
        song.path = pool_text(path.c_str());
        song.flags = SONG_ART_TAG;
        CascadePixels target;
        art.get_album_art(&song, &target);
        EXPECT_EQ(target.GetRect().width, LiravaCoverArt::ART_SIDE);
        EXPECT_TRUE(shows(target, rgb)) << std::hex << target.GetPixel(3, 3);
    }
}

TEST_F(EmbeddedArtTest, ThreadsLoadingEmbeddedArtEachGetTheirOwn) {
    const std::string red = make_m4a("red.m4a", solid_jpeg(200, 200, RED));
    const std::string blue = make_m4a("blue.m4a", solid_jpeg(200, 200, BLUE));
    ASSERT_FALSE(red.empty());
    ASSERT_FALSE(blue.empty());
    LiravaCoverArt art;
    constexpr int ROUNDS = 15;
    // One counter for each thread, so the threads never write to the same one; they are read only
    // after both joins.
    int wrong[2] = {0, 0};
    auto loader = [&](int which, const std::string& path, uint32_t rgb) {
        for (int round = 0; round < ROUNDS; ++round) {
            CascadeFileStream stream;
            TagProcessor tags;
            CascadePixels target;
            // A failure to open, read or load counts the same as a wrong colour, and the first one
            // ends the round's checks. A picture mixed up between the threads would show as blue
            // in the red thread or the reverse.
            if (!stream.Open(path.c_str()) || !tags.SetInputStream(&stream) ||
                !tags.GetArtwork(&target) || !shows(target, rgb))
                ++wrong[which];
        }
    };
    std::thread first(loader, 0, red, RED);
    std::thread second(loader, 1, blue, BLUE);
    first.join();
    second.join();
    EXPECT_EQ(wrong[0], 0);
    EXPECT_EQ(wrong[1], 0);
}

}  // namespace

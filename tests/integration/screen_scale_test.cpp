// The screen composed at other sizes than its 1280x720 layout ("cascade
// screenshot FILE WIDTHxHEIGHT"): text rendered and pictures scaled at that
// size, shapes other than 16:9 letterboxed, malformed sizes refused; the
// default 1280x720 picture stays what it was.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/cascade_bitmap.h"
#include "tests/integration/golden.h"
#include "tests/integration/screen_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/ffmpeg_tone.h"

namespace {

constexpr uint32_t BLACK = 0x000000ff;
// The status bar's elapsed time, at 1280x720 and at 1920x1080.
constexpr CascadeRect TIME_AREA{700, 672, 580, 48};
constexpr CascadeRect TIME_AREA_1080{1050, 1008, 870, 72};

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ScreenScaleTest : public ScreenFixture {
  protected:
    // A screenshot at `size` ("WIDTHxHEIGHT") saved as `name`.png; its path.
    std::string ShotAt(const std::string& name, const std::string& size) {
        std::string path = dir / (name + ".png");
        EXPECT_EQ(Command("cascade screenshot " + path + " " + size), "OK\n");
        return path;
    }
};

// The main window with a song, its cover art and the song coming next, at
// 1920x1080: composed at that size (the golden picture shows text rendered
// at 1.5 times, not a 1280x720 picture stretched). The default screenshot
// is still the 1280x720 one, the same bytes as one asked at 1280x720.
TEST_F(ScreenScaleTest, GoldenPlayingSongWithCoverArtAt1080p) {
    if (FindOnPath("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
    std::filesystem::create_directories(dir / "folder");
    std::filesystem::create_directories(dir / "other");
    ASSERT_TRUE(run_ffmpeg(
        {"-f", "lavfi", "-i", "testsrc=size=600x600", "-frames:v", "1", dir / "folder/cover.jpg"}));
    ASSERT_TRUE(make_tagged_tone(dir / "folder/a.mp3", 30,
                                 {"artist=The Testers", "title=First Light", "album=Golden Days"}));
    ASSERT_TRUE(make_tagged_tone(dir / "other/b.mp3", 30,
                                 {"artist=Second Band", "title=Evening", "album=Later On"}));
    Start({"-f", dir / "folder/a.mp3", "-f", dir / "other/b.mp3"});
    WaitForReply("liravaApp CurrentTitle",
                 [](const std::string& r) { return r == "First Light\n"; });
    EXPECT_EQ(Command("liravaApp pause"), "OK\n");

    // The cover art comes after the song starts: wait for the known picture
    // (a golden picture being remade is taken as it is: give it time).
    if (getenv("LIRAVA_UPDATE_GOLDEN")) std::this_thread::sleep_for(std::chrono::seconds(2));
    std::string failure;
    for (int attempt = 0; attempt < 100; ++attempt) {
        failure = CompareWithGolden(Shot("default"), "main-cover-from-folder", {TIME_AREA});
        if (failure.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(failure, "");
    EXPECT_EQ(file_bytes(Shot("default")), file_bytes(ShotAt("explicit", "1280x720")));

    EXPECT_EQ(CompareWithGolden(ShotAt("large", "1920x1080"), "main-cover-from-folder-1920x1080",
                                {TIME_AREA_1080}),
              "");
}

// Another shape than 16:9 shows the 16:9 picture as large as it fits,
// centred between black bars, the same pixels as that picture alone.
TEST_F(ScreenScaleTest, OtherShapesAreLetterboxed) {
    std::filesystem::create_directories(dir / "empty");
    Start({"-i", "-s", dir / "empty"});
    struct Case {
        const char* size;
        CascadeDims whole;
        CascadeDims picture;
    };
    const Case cases[] = {
        {"1000x1000", {1000, 1000}, {1000, 563}},
        {"2000x720", {2000, 720}, {1280, 720}},
        {"640x480", {640, 480}, {640, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        CascadeBitmap boxed;
        CascadeBitmap alone;
        ASSERT_TRUE(boxed.CreateFromBitmapFile(ShotAt("boxed", c.size).c_str()));
        const std::string picture_size =
            std::to_string(c.picture.width) + "x" + std::to_string(c.picture.height);
        ASSERT_TRUE(alone.CreateFromBitmapFile(ShotAt("alone", picture_size).c_str()));
        ASSERT_EQ(boxed.GetRect().width, c.whole.width);
        ASSERT_EQ(boxed.GetRect().height, c.whole.height);
        const CascadePoint at{(c.whole.width - c.picture.width) / 2,
                              (c.whole.height - c.picture.height) / 2};
        long bars_not_black = 0;
        long picture_differs = 0;
        for (int y = 0; y < c.whole.height; ++y) {
            for (int x = 0; x < c.whole.width; ++x) {
                const bool inside = x >= at.x && x < at.x + c.picture.width && y >= at.y &&
                                    y < at.y + c.picture.height;
                if (!inside) {
                    bars_not_black += boxed.GetPixel(x, y) != BLACK;
                } else {
                    picture_differs += boxed.GetPixel(x, y) != alone.GetPixel(x - at.x, y - at.y);
                }
            }
        }
        EXPECT_EQ(bars_not_black, 0);
        EXPECT_EQ(picture_differs, 0);
    }
}

TEST_F(ScreenScaleTest, MalformedOrOutOfBoundsSizesAreRefused) {
    std::filesystem::create_directories(dir / "empty");
    Start({"-i", "-s", dir / "empty"});
    const std::string path = dir / "shot.png";
    const std::string usage = "(usage: cascade screenshot FILE.png [WIDTHxHEIGHT])";
    const std::string bounds = "error: a screenshot is 320x180 to 3840x2160 pixels\n";
    struct Case {
        const char* size;
        std::string reply;
    };
    const Case cases[] = {
        {"1920x", "error: malformed size 1920x " + usage + "\n"},
        {"1920X1080", "error: malformed size 1920X1080 " + usage + "\n"},
        {"1920x1080x2", "error: malformed size 1920x1080x2 " + usage + "\n"},
        {"1920x-1080", "error: malformed size 1920x-1080 " + usage + "\n"},
        {"99999999999999999999x1", "error: malformed size 99999999999999999999x1 " + usage + "\n"},
        {"0x0", bounds},
        {"319x180", bounds},
        {"3840x2161", bounds},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Command("cascade screenshot " + path + " " + c.size), c.reply) << c.size;
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(Command("cascade screenshot " + path + " 320x180"), "OK\n");
    EXPECT_TRUE(std::filesystem::exists(path));
}

}  // namespace

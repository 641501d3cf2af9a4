// Real M4A files made by ffmpeg, read from disk. ffmpeg writes the moov after
// the mdat unless told to move it to the front ("faststart"); both layouts
// give their tags.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/cascade_file.h"
#include "tags/tag_processor.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace {

// Makes a one-second AAC file at `path` with a few tags; false when ffmpeg fails.
bool make_m4a(const std::string& ffmpeg, const std::string& path,
              const std::vector<std::string>& extra) {
    std::vector<std::string> args = {ffmpeg,      "-loglevel",
                                     "error",     "-y",
                                     "-f",        "lavfi",
                                     "-i",        "sine=d=1",
                                     "-c:a",      "aac",
                                     "-metadata", "title=Sine Song",
                                     "-metadata", "artist=Tone Maker",
                                     "-metadata", "album=Tones",
                                     "-metadata", "date=2024",
                                     "-metadata", "track=7"};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(path);
    ChildProcess process;
    if (!process.Start(args, CleanEnvironmentWith({}))) return false;
    std::optional<int> code = process.WaitForExit();
    return code && *code == 0;
}

class Mp4FfmpegTest : public ::testing::Test {
  protected:
    void SetUp() override {
        d_ffmpeg = FindOnPath("ffmpeg");
        if (d_ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    }

    std::string d_ffmpeg;
    TempDir d_dir;
};

TEST_F(Mp4FfmpegTest, FaststartFileGivesItsTagAndDuration) {
    std::string path = d_dir / "fast.m4a";
    ASSERT_TRUE(make_m4a(d_ffmpeg, path, {"-movflags", "+faststart"}));
    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(path.c_str()));
    TagProcessor tags;
    testing::internal::CaptureStderr();
    int found = tags.SetInputStream(&stream, "m4a");
    std::string messages = testing::internal::GetCapturedStderr();
    ASSERT_EQ(found, 1) << messages;
    EXPECT_STREQ(tags.GetTitle(), "Sine Song");
    EXPECT_STREQ(tags.GetArtist(), "Tone Maker");
    EXPECT_STREQ(tags.GetAlbum(), "Tones");
    EXPECT_STREQ(tags.GetYear(), "2024");
    EXPECT_STREQ(tags.GetTrack(), "07");
    // One second of AAC, give or take the encoder's padding frames.
    EXPECT_GE(tags.GetDurationInMilliseconds(), 1000u);
    EXPECT_LE(tags.GetDurationInMilliseconds(), 1100u);
    // ffmpeg's stbl ends with sample-group atoms, after the tables that count.
    EXPECT_NE(messages.find("(stbl) unknown chunk id: sgpd"), std::string::npos) << messages;
}

TEST_F(Mp4FfmpegTest, MdatFirstFileGivesItsTagAndDuration) {
    std::string path = d_dir / "plain.m4a";
    ASSERT_TRUE(make_m4a(d_ffmpeg, path, {}));
    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(path.c_str()));
    for (const char* extension : {"m4a", ""}) {
        SCOPED_TRACE(extension);
        TagProcessor tags;
        testing::internal::CaptureStderr();
        int found =
            *extension ? tags.SetInputStream(&stream, extension) : tags.SetInputStream(&stream);
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(found, 1);
        EXPECT_STREQ(tags.GetTitle(), "Sine Song");
        EXPECT_GE(tags.GetDurationInMilliseconds(), 1000u);
        EXPECT_LE(tags.GetDurationInMilliseconds(), 1100u);
    }
}

}  // namespace

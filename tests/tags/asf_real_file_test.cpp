// A real WMA file made by ffmpeg, read from disk like the scanner does.

#include <optional>
#include <string>

#include "platform/core/cascade_file.h"
#include "tests/support/child_process.h"
#include "tests/tags/asf_fixture.h"

namespace {

// The tone lasts one second, and the duration may lie between 900 and 1200 ms because an encoder
// works in whole frames and may pad.
TEST_F(AsfTagsTest, ReadsAWmaFileMadeByFfmpeg) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) GTEST_SKIP() << "ffmpeg is not installed";
    TempDir dir;
    std::string path = dir / "out.wma";
    ChildProcess process;
    ASSERT_TRUE(process.Start(
        {ffmpeg, "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=1", "-c:a", "wmav2",
         "-metadata", "title=T", "-metadata", "artist=A", "-metadata", "album=B", path},
        CleanEnvironmentWith({})));
    std::optional<int> code = process.WaitForExit();
    ASSERT_TRUE(code && *code == 0) << process.Output();

    // The made-up extension shows that the file is recognised by its content when the extension is
    // no help.
    for (const char* extension : {"wma", "noneX"}) {
        SCOPED_TRACE(extension);
        // A new stream for each round starts reading at the beginning of the file again.
        CascadeFileStream stream;
        ASSERT_TRUE(stream.Open(path.c_str()));
        ASSERT_EQ(tags.SetInputStream(&stream, extension), 1);
        EXPECT_STREQ(tags.GetTitle(), "T");
        EXPECT_STREQ(tags.GetArtist(), "A");
        EXPECT_STREQ(tags.GetAlbum(), "B");
        EXPECT_GE(tags.GetDurationInMilliseconds(), 900u);
        EXPECT_LE(tags.GetDurationInMilliseconds(), 1200u);
    }
}

}  // namespace

// The main window's progress bar: how far the fill reaches, and what a
// stream (no duration) shows.

#include "ui/progress_bar.h"

#include <gtest/gtest.h>

namespace {

TEST(ProgressBarTest, TheFillIsTheHeardShareOfTheBar) {
    struct Case {
        unsigned long elapsed_ms, duration_ms;
        int width, fill;
    };
    // The fill is elapsed / duration × width, rounded down and capped at the width: 90000 of
    // 180000 ms over 555 pixels is 277.5, giving 277, and a single millisecond gives 0. A duration
    // of 0 has no share to compute and returns -1, which differs from 0, an existing bar with
    // nothing filled.
    const Case cases[] = {
        {0, 180000, 555, 0},
        {90000, 180000, 555, 277},
        {180000, 180000, 555, 555},
        {200000, 180000, 555, 555},  // past the end: full
        {1, 180000, 555, 0},
        {36000000, 36000000, 555, 555},
        {4000000000, 4200000000, 555, 528},  // hours of milliseconds do not overflow
        {5000, 0, 555, -1},                  // a stream: no bar
        {5000, 10000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.elapsed_ms) + " of " + std::to_string(c.duration_ms));
        EXPECT_EQ(progress_fill_width(c.elapsed_ms, c.duration_ms, c.width), c.fill);
    }
}

TEST(ProgressBarTest, AStreamDrawsNoBarAndASongAnOrangeFillOnADarkTrack) {
    // The bar covers x 10 to 109 and y 5 to 12. A quarter heard fills 25 of its 100 pixels, so x
    // 34 is the last fill pixel and x 35 the first of the track. Pixel (0, 0) lies outside it and
    // serves as the untouched reference.
    const CascadeRect bar{10, 5, 100, 8};
    CascadeBitmap stream, song;
    ASSERT_TRUE(stream.Create({120, 20}));
    ASSERT_TRUE(song.Create({120, 20}));
    draw_progress_bar(stream, bar, 5000, 0);
    draw_progress_bar(song, bar, 25000, 100000);
    for (int x = 0; x < 120; ++x) EXPECT_EQ(stream.GetPixel(x, 8), stream.GetPixel(0, 0)) << x;

    const uint32_t fill = song.GetPixel(10, 8);
    const uint32_t track = song.GetPixel(109, 8);
    // Red is read from the top byte of a pixel and blue from bits 8 to 15.
    auto red = [](uint32_t pixel) { return static_cast<int>(pixel >> 24); };
    auto blue = [](uint32_t pixel) { return static_cast<int>((pixel >> 8) & 0xff); };
    EXPECT_GT(red(fill), blue(fill) + 100) << "orange";
    EXPECT_LT(red(track), 100) << "dark";
    EXPECT_EQ(song.GetPixel(34, 8), fill);
    EXPECT_EQ(song.GetPixel(35, 8), track);
    EXPECT_EQ(song.GetPixel(9, 8), song.GetPixel(0, 0)) << "nothing outside the bar";
    EXPECT_EQ(song.GetPixel(50, 4), song.GetPixel(0, 0));
}

}  // namespace

/*
 * Checks screenshots pixel by pixel, either against a stored picture, against each other, or for a
 * count of orange pixels. The two comparisons share one per-channel tolerance, but only the golden
 * one also forgives a number of differing pixels and skips masked rectangles. Its result is a
 * string, empty for a pass, so a test can print it as the failure message.
 */
#include "tests/integration/golden.h"

#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>

#include "platform/gfx/cascade_bitmap.h"

namespace {

// Right and bottom edges are exclusive: x = 10 with width 5 masks columns 10 to 14, not 15.
bool masked_out(int x, int y, const std::vector<CascadeRect>& masked) {
    for (const CascadeRect& r : masked) {
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    }
    return false;
}

// Starts at bit 8 because red is the top byte and blue bits 8 to 15; the lowest byte is not
// compared. With a tolerance of 24, channel values 100 and 124 match, 100 and 125 do not.
bool same_pixel(uint32_t a, uint32_t b) {
    for (int shift = 8; shift < 32; shift += 8) {
        int da = static_cast<int>((a >> shift) & 0xff) - static_cast<int>((b >> shift) & 0xff);
        if (std::abs(da) > GOLDEN_CHANNEL_TOLERANCE) return false;
    }
    return true;
}

}  // namespace

std::string CompareWithGolden(const std::string& actual, const std::string& name,
                              const std::vector<CascadeRect>& masked) {
    std::string golden = std::string(LIRAVA_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    const char* update = getenv("LIRAVA_UPDATE_GOLDEN");
    bool updating = update && std::string(update) == "1";
    CascadeBitmap got;
    if (!got.CreateFromBitmapFile(actual.c_str())) return "cannot read the screenshot " + actual;
    CascadeBitmap want;
    bool have_golden = want.CreateFromBitmapFile(golden.c_str());
    long differing = 0;
    CascadeBitmap diff;
    // Pictures of different sizes are not compared and cannot reach the pass below.
    if (have_golden && want.GetRect().width == got.GetRect().width &&
        want.GetRect().height == got.GetRect().height) {
        diff.Create({got.GetRect().width, got.GetRect().height});
        for (int y = 0; y < got.GetRect().height; ++y) {
            for (int x = 0; x < got.GetRect().width; ++x) {
                if (masked_out(x, y, masked)) continue;
                if (same_pixel(got.GetPixel(x, y), want.GetPixel(x, y))) continue;
                ++differing;
                diff.FillRect({x, y, 1, 1}, CascadeColor{255, 0, 0, 255});
            }
        }
        // Tested before the update branch, so updating leaves a golden picture alone while it is
        // still close enough: 200 differing pixels pass, 201 do not.
        if (differing <= GOLDEN_PIXELS_ALLOWED) return "";
    }
    if (updating) {
        std::filesystem::copy_file(actual, golden,
                                   std::filesystem::copy_options::overwrite_existing);
        return "";
    }
    if (!have_golden) return "no golden picture " + golden + " (LIRAVA_UPDATE_GOLDEN=1 makes it)";
    std::string out_dir = std::string(LIRAVA_BUILD_DIR) + "/golden-failures";
    std::filesystem::create_directories(out_dir);
    std::string kept = out_dir + "/" + name + "-actual.png";
    std::string diff_path = out_dir + "/" + name + "-diff.png";
    std::filesystem::copy_file(actual, kept, std::filesystem::copy_options::overwrite_existing);
    // The difference bitmap stays empty when the sizes differed.
    if (!diff.IsEmpty()) IMG_SavePNG(diff.GetSurface(), diff_path.c_str());
    return name + ": " + std::to_string(differing) + " pixels differ from " + golden +
           "; the actual picture is " + kept + ", the differences (red) " + diff_path;
}

// One differing pixel is enough for false, as is an unreadable picture.
bool SameArea(const std::string& first, const std::string& second, CascadeRect area) {
    CascadeBitmap a;
    CascadeBitmap b;
    if (!a.CreateFromBitmapFile(first.c_str()) || !b.CreateFromBitmapFile(second.c_str())) {
        return false;
    }
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            if (!same_pixel(a.GetPixel(x, y), b.GetPixel(x, y))) return false;
        }
    }
    return true;
}

long OrangePixels(const std::string& png, CascadeRect area) {
    CascadeBitmap shot;
    if (!shot.CreateFromBitmapFile(png.c_str())) return -1;
    long count = 0;
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) {
            uint32_t pixel = shot.GetPixel(x, y);
            int red = static_cast<int>(pixel >> 24);
            int blue = static_cast<int>((pixel >> 8) & 0xff);
            // Red 255 with blue 40 counts; white fails the second test, and red 120 with blue 0
            // the first.
            if (red > 150 && red > blue + 100) ++count;
        }
    }
    return count;
}

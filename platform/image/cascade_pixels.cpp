/*
 * Holds a picture as one packed vector of 32-bit pixels and resizes, frames, copies and blends it.
 * Scaling and blending both go through `mix`, which works on the four channels of a pixel
 * separately. ScaleTo and FitInto build their result in a local picture and move it into place at
 * the end, so a failure leaves the old contents alone. The vector and `d_size` change together: an
 * empty vector goes with a size of 0 x 0.
 */
#include "platform/image/cascade_pixels.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// Alpha is the lowest byte, so this is zero colour at full alpha.
constexpr uint32_t OPAQUE_BLACK = 0xff;
constexpr uint32_t TRANSPARENT = 0;

bool side_fits(int side) {
    return side >= 1 && side <= CascadePixels::MAX_SIDE;
}

// One 8-bit channel of `pixel`, `shift` bits up.
uint32_t channel(uint32_t pixel, int shift) {
    return (pixel >> shift) & 0xff;
}

// The source positions a target row or column samples in a linear stretch of
// `from` samples to `to`: for each target index the lower source index and
// the weight (0..256) of the one after it.
struct Taps {
    std::vector<int> index;
    std::vector<uint32_t> weight;
};

// Stretching 2 samples to 4 gives positions 0, 0.25, 0.75 and 1 after clamping, hence indices 0,
// 0, 0, 1 and weights 0, 64, 192, 0. The index may be the last sample, so the caller has to limit
// index + 1 itself.
Taps linear_taps(int from, int to) {
    Taps taps;
    taps.index.resize(static_cast<size_t>(to));
    taps.weight.resize(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        // Pixel centres meet pixel centres: the first and last target pixels
        // sample inside the picture, never beyond it.
        double at = std::clamp((i + 0.5) * step - 0.5, 0.0, static_cast<double>(from - 1));
        int low = std::min(static_cast<int>(at), from - 1);
        taps.index[static_cast<size_t>(i)] = low;
        taps.weight[static_cast<size_t>(i)] = static_cast<uint32_t>((at - low) * 256.0 + 0.5);
    }
    return taps;
}

// `a` and `b` mixed channel by channel, `weight` of 256 being all `b`.
uint32_t mix(uint32_t a, uint32_t b, uint32_t weight) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        uint32_t value =
            (channel(a, shift) * (256 - weight) + channel(b, shift) * weight + 128) >> 8;
        out |= value << shift;
    }
    return out;
}

}  // namespace

bool CascadePixels::Create(CascadeDims size) {
    // The old pixels go first, so a refused size or failed allocation leaves the picture empty. At
    // the largest size the new ones take 256 MiB.
    Destroy();
    if (!side_fits(size.width) || !side_fits(size.height)) return false;
    try {
        d_pixels.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height),
                        OPAQUE_BLACK);
    } catch (const std::bad_alloc&) {
        return false;
    }
    d_size = size;
    return true;
}

void CascadePixels::Destroy() {
    d_pixels.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    d_pixels.shrink_to_fit();
    d_size = {};
}

bool CascadePixels::ScaleTo(CascadeDims size) {
    if (IsEmpty() || !side_fits(size.width) || !side_fits(size.height)) return false;
    if (size.width == d_size.width && size.height == d_size.height) return true;
    CascadePixels scaled;
    if (!scaled.Create(size)) return false;
    // Shrinking by more than half skips source pixels in a plain linear
    // stretch; halving first (averaging two by two) keeps every one counted.
    CascadePixels halved;
    const CascadePixels* from = this;
    // Both sides must be at least double the target. From 1000 x 1000 to 100 x 100 this passes
    // 500, 250 and 125, then stops because 125 is below 200.
    while (from->d_size.width >= 2 * size.width && from->d_size.height >= 2 * size.height) {
        CascadePixels half;
        // An odd side rounds down, which keeps 2 * x + 1 and 2 * y + 1 inside the larger picture.
        if (!half.Create({from->d_size.width / 2, from->d_size.height / 2})) return false;
        for (int y = 0; y < half.d_size.height; ++y) {
            for (int x = 0; x < half.d_size.width; ++x) {
                uint32_t top =
                    mix(from->GetPixel(2 * x, 2 * y), from->GetPixel(2 * x + 1, 2 * y), 128);
                uint32_t bottom = mix(from->GetPixel(2 * x, 2 * y + 1),
                                      from->GetPixel(2 * x + 1, 2 * y + 1), 128);
                half.d_pixels[static_cast<size_t>(y) * half.d_size.width + x] =
                    mix(top, bottom, 128);
            }
        }
        // `from` may point at `halved`, so it is replaced only after the whole smaller picture has
        // been computed from it.
        halved = std::move(half);
        from = &halved;
    }
    const Taps columns = linear_taps(from->d_size.width, size.width);
    const Taps rows = linear_taps(from->d_size.height, size.height);
    const int last_x = from->d_size.width - 1;
    const int last_y = from->d_size.height - 1;
    for (int y = 0; y < size.height; ++y) {
        const int y0 = rows.index[static_cast<size_t>(y)];
        const int y1 = std::min(y0 + 1, last_y);
        const uint32_t wy = rows.weight[static_cast<size_t>(y)];
        for (int x = 0; x < size.width; ++x) {
            const int x0 = columns.index[static_cast<size_t>(x)];
            const int x1 = std::min(x0 + 1, last_x);
            const uint32_t wx = columns.weight[static_cast<size_t>(x)];
            uint32_t top = mix(from->GetPixel(x0, y0), from->GetPixel(x1, y0), wx);
            uint32_t bottom = mix(from->GetPixel(x0, y1), from->GetPixel(x1, y1), wx);
            scaled.d_pixels[static_cast<size_t>(y) * size.width + x] = mix(top, bottom, wy);
        }
    }
    *this = std::move(scaled);
    return true;
}

CascadeDims CascadePixels::FittedSize(CascadeDims picture, CascadeDims frame) {
    if (picture.width < 1 || picture.height < 1 || frame.width < 1 || frame.height < 1)
        return frame;
    // Compare picture.width / picture.height with frame.width / frame.height
    // without dividing; the products stay far inside 64 bits.
    const int64_t wide = static_cast<int64_t>(picture.width) * frame.height;
    const int64_t tall = static_cast<int64_t>(picture.height) * frame.width;
    // The wider shape fills the frame's width. A 400 x 300 picture in a 100 x 100 frame compares
    // 40000 with 30000 and gets height (30000 + 200) / 400 = 75. The clamp matters for extreme
    // shapes: 8192 x 1 would round to height 0.
    if (wide >= tall) {
        const int64_t height =
            (static_cast<int64_t>(frame.width) * picture.height + picture.width / 2) /
            picture.width;
        return {frame.width, static_cast<int>(std::clamp<int64_t>(height, 1, frame.height))};
    }
    const int64_t width =
        (static_cast<int64_t>(frame.height) * picture.width + picture.height / 2) / picture.height;
    return {static_cast<int>(std::clamp<int64_t>(width, 1, frame.width)), frame.height};
}

bool CascadePixels::FitInto(CascadeDims frame) {
    if (IsEmpty() || !side_fits(frame.width) || !side_fits(frame.height)) return false;
    const CascadeDims fitted = FittedSize(d_size, frame);
    CascadePixels framed;
    // The frame is allocated before ScaleTo alters this picture; ScaleTo is the last step that can
    // fail.
    if (!framed.Create(frame) || !ScaleTo(fitted)) return false;
    // Create filled the frame with opaque black, which would show as solid bands.
    std::fill(framed.d_pixels.begin(), framed.d_pixels.end(), TRANSPARENT);
    // An odd remainder puts the extra row or column below or to the right: height 75 in 100 leaves
    // 12 rows above and 13 below.
    framed.CopyPixels({(frame.width - fitted.width) / 2, (frame.height - fitted.height) / 2},
                      GetPixels(), fitted, GetRect());
    *this = std::move(framed);
    return true;
}

uint32_t CascadePixels::GetPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= d_size.width || y >= d_size.height) return 0;
    return d_pixels[static_cast<size_t>(y) * d_size.width + x];
}

void CascadePixels::CopyPixels(CascadePoint at, const uint32_t* pixels, CascadeDims size,
                               CascadeRect source) {
    if (IsEmpty() || !pixels || size.width <= 0 || size.height <= 0) return;
    // This also moves `at` to the first pixel really written, which the row addresses below rely
    // on.
    CascadeRect from = ClipCopy(at, source, size, d_size);
    if (from.IsEmpty()) return;
    for (int row = 0; row < from.height; ++row) {
        const uint32_t* in = pixels + static_cast<size_t>(from.y + row) * size.width + from.x;
        uint32_t* out = d_pixels.data() + static_cast<size_t>(at.y + row) * d_size.width + at.x;
        // memcpy needs the two ranges apart, so `pixels` must not overlap the rows written here.
        memcpy(out, in, static_cast<size_t>(from.width) * sizeof(uint32_t));
    }
}

void CascadePixels::Blend(CascadePoint at, const CascadePixels& source) {
    if (IsEmpty() || source.IsEmpty() || &source == this) return;
    // When nothing overlaps, the returned height is 0 and the loop does not run.
    CascadeRect from = ClipCopy(at, source.GetRect(), source.d_size, d_size);
    for (int row = 0; row < from.height; ++row) {
        for (int column = 0; column < from.width; ++column) {
            const uint32_t in = source.GetPixel(from.x + column, from.y + row);
            uint32_t& out =
                d_pixels[static_cast<size_t>(at.y + row) * d_size.width + at.x + column];
            const uint32_t kept_alpha = channel(out, 0);
            // Adding the top bit stretches alpha 0..255 to the 0..256 that `mix` takes: 127 stays
            // 127, 128 becomes 129, and 255 becomes 256, so an opaque source pixel replaces the
            // colour exactly. `mix` blends the alpha byte too, so it is masked off and the saved
            // one put back.
            out = (mix(out, in, channel(in, 0) + (channel(in, 0) >> 7)) & ~uint32_t{0xff}) |
                  kept_alpha;
        }
    }
}

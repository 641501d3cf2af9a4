#pragma once
// A picture in plain memory: 32-bit pixels in the layout of CascadeBitmap,
// without any SDL object behind them. Any thread may make, change and free
// one; the framework thread turns it into a CascadeBitmap to draw it
// (CascadeBitmap::CreateFromPixels), so pictures decoded on a worker never
// share SDL state with the screen.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/image/cascade_geometry.h"

class CascadePixels {
  public:
    // The longest side a picture may have (as CascadeBitmap::MAX_SIDE).
    static constexpr int MAX_SIDE = 8192;

    // Replaces the contents with an opaque black picture of `size`. False,
    // and the picture empty, when a side is not in 1..MAX_SIDE or memory runs
    // out.
    bool Create(CascadeDims size);
    // Replaces the contents with the PNG picture of `size` bytes at `data`,
    // or in the file `path`. False, and the picture empty, when it cannot be
    // read or decoded or has a side beyond MAX_SIDE; prints nothing.
    bool CreateFromPng(const unsigned char* data, size_t size);
    bool CreateFromPngFile(const char* path);
    // Drops the contents; the picture is empty afterwards.
    void Destroy();
    // Replaces the contents with the same picture stretched (or shrunk) to
    // `size`, filtered. False, the contents unchanged, when the picture is
    // empty or the size is not allowed (see Create).
    bool ScaleTo(CascadeDims size);
    // Replaces the contents with the same picture scaled to the largest size
    // inside `frame` that keeps its shape, centred on a transparent picture
    // of `frame` (a wide picture gets bands above and below, a tall one at
    // its sides). False, the contents unchanged, as for ScaleTo.
    bool FitInto(CascadeDims frame);
    // The largest size inside `frame` with the shape of `picture` (each side
    // at least 1); `frame` itself when either has an empty side.
    static CascadeDims FittedSize(CascadeDims picture, CascadeDims frame);

    bool IsEmpty() const { return d_pixels.empty(); }
    // x 0, y 0 and the picture's width and height (all 0 when empty).
    CascadeRect GetRect() const { return {0, 0, d_size.width, d_size.height}; }
    // The pixels, rows packed; each is red << 24 | green << 16 | blue << 8 |
    // alpha. Null when empty.
    const uint32_t* GetPixels() const { return IsEmpty() ? nullptr : d_pixels.data(); }
    // The pixel at (x, y); 0 outside the picture.
    uint32_t GetPixel(int x, int y) const;

    // Copies the part `source` of `pixels`, a picture of `size` in the layout
    // above, to `at`, clipped to both pictures.
    void CopyPixels(CascadePoint at, const uint32_t* pixels, CascadeDims size, CascadeRect source);
    // Draws all of `source` at `at`, blended by its alpha, clipped to this
    // picture; the pixels drawn on keep their own alpha.
    void Blend(CascadePoint at, const CascadePixels& source);

  private:
    CascadeDims d_size;
    std::vector<uint32_t> d_pixels;
};

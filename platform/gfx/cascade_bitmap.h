#pragma once
// A picture in memory: 32-bit pixels that windows draw on and draw with. A
// bitmap is an SDL surface: it is made, drawn and freed on the framework
// thread alone (pictures made elsewhere travel as CascadePixels).
//
// A bitmap a window paints on may carry a paint scale: the screen composed
// at another size than 1280x720. Its drawing operations (Blit, FillRect and
// the text) then take layout coordinates and draw at the scale: boxes mapped
// through their edges, text rendered at the scaled font size, pictures
// scaled with filtering (each picture keeps its scaled copy until its
// contents or the size wanted change). Without one, coordinates are pixels.

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/core/cascade_string.h"
#include "platform/gfx/cascade_paint_scale.h"
#include "platform/image/cascade_geometry.h"
#include "platform/image/cascade_pixels.h"

class CascadeFont;
struct SDL_Surface;

class CascadeBitmap {
  public:
    // The longest side a bitmap may have: larger pictures are refused, so a
    // hostile file cannot make us allocate gigabytes. The same as a picture's.
    static constexpr int MAX_SIDE = CascadePixels::MAX_SIDE;

    CascadeBitmap() = default;
    CascadeBitmap(const CascadeBitmap&) = delete;
    CascadeBitmap& operator=(const CascadeBitmap&) = delete;
    ~CascadeBitmap() { Destroy(); }

    // Replaces the contents with an opaque black picture of `size`. False
    // (and the bitmap empty) when a side is not in 1..MAX_SIDE or memory runs
    // out.
    bool Create(CascadeDims size);
    // Replaces the contents with the PNG or JPEG picture in `path`. False (and
    // the bitmap empty) when the file cannot be read or decoded or is larger
    // than MAX_SIDE a side; prints nothing.
    bool CreateFromBitmapFile(const char* path);
    // Replaces the contents with a copy of `pixels` (the framework thread
    // only, as every bitmap). False, and the bitmap empty, when `pixels` is
    // empty or memory runs out.
    bool CreateFromPixels(const CascadePixels& pixels);
    // Drops the contents; the bitmap is empty afterwards.
    void Destroy();
    // Replaces the contents with the same picture stretched (or shrunk) to
    // `size`, filtered. False, the contents unchanged, when the bitmap is
    // empty, the size is not allowed (see Create) or memory runs out.
    bool ScaleTo(CascadeDims size);
    // Exchanges the contents of the two bitmaps (not their paint scales).
    void Swap(CascadeBitmap& other);

    // Makes the drawing operations take layout coordinates mapped by
    // `scale`; an identity scale makes them take pixels again. Dropped with
    // the contents (Destroy, Create, Adopt).
    void SetPaintScale(const CascadePaintScale& scale) { d_paint_scale = scale; }
    const CascadePaintScale& GetPaintScale() const { return d_paint_scale; }

    bool IsEmpty() const { return d_surface == nullptr; }
    // x 0, y 0 and the picture's width and height (all 0 when empty); in
    // layout units under a paint scale.
    CascadeRect GetRect() const;

    // The pixels, whatever the paint scale, row after row, `GetStride()` words a row; each is
    // red << 24 | green << 16 | blue << 8 | alpha in the machine's byte order.
    // Null when empty.
    uint32_t* GetPixels();
    const uint32_t* GetPixels() const;
    int GetStride() const;
    // The pixel at (x, y); 0 outside the picture.
    uint32_t GetPixel(int x, int y) const;

    // Copies the part `source` of `pixels`, a picture of `size` in the layout
    // above with rows packed, to `at`, clipped to both pictures; in pixels,
    // whatever the paint scale.
    void CopyPixels(CascadePoint at, const uint32_t* pixels, CascadeDims size, CascadeRect source);
    // Draws the part `source_rect` of `source` at `at`, blended by the
    // source's alpha and clipped to this picture. An empty source draws
    // nothing. Under a paint scale the source's pixels are layout units: it
    // is drawn from its copy scaled by the factor (nothing when that copy
    // cannot be made).
    void Blit(CascadePoint at, const CascadeBitmap& source, CascadeRect source_rect);
    // Fills `rect` (clipped) with `colour`, replacing what was there.
    void FillRect(CascadeRect rect, CascadeColor colour);

    // Text (cascade_bitmap_text.cpp)
    // Format flags of DrawText. Horizontal placement: left (0), TEXT_CENTER or
    // TEXT_RIGHT; vertical: top (0), TEXT_VCENTER or TEXT_BOTTOM. Text is
    // always one line (TEXT_SINGLE_LINE says so explicitly); a text too wide
    // for the box ends in "..." (CascadeTextLine::FitWithEllipsis) with or
    // without TEXT_END_ELLIPSIS, and nothing is drawn outside the box. So 260 is one line, centred
    // vertically, at the left; 261 the same centred horizontally too; 288 one line at the top left
    // ending in "..." when too wide.
    static constexpr unsigned long TEXT_CENTER = 0x1;
    static constexpr unsigned long TEXT_RIGHT = 0x2;
    static constexpr unsigned long TEXT_VCENTER = 0x4;
    static constexpr unsigned long TEXT_BOTTOM = 0x8;
    static constexpr unsigned long TEXT_END_ELLIPSIS = 0x20;
    static constexpr unsigned long TEXT_SINGLE_LINE = 0x100;

    // Draws `text` (UTF-8) in `font` and `colour` with the top left of its
    // line at `at`, clipped to the picture. `flags` is 0 (no variants exist).
    // Nothing is drawn when the font cannot be opened or the text is empty.
    void TextOut(CascadePoint at, const CascadeString& text, const CascadeFont& font,
                 CascadeColor colour, unsigned long flags);
    // Draws `text` inside `box` as `format` says (above), clipped to the box
    // and the picture.
    void DrawText(const CascadeFont& font, CascadeRect box, const CascadeString& text,
                  CascadeColor colour, unsigned long format);
    // The width and height in pixels `text` takes in `font` (layout units
    // on any bitmap); 0, 0 when the font cannot be opened.
    static CascadeDims MeasureText(const CascadeFont& font, const CascadeString& text);

    // The underlying surface, for the framework's own drawing (text, the
    // screen); null when empty.
    SDL_Surface* GetSurface() const { return d_surface; }
    // Takes ownership of `surface` (already in the bitmap's pixel format) in
    // place of the contents.
    void Adopt(SDL_Surface* surface);

  private:
    // Draws as DrawText, `box` and `font` already in pixels.
    void DrawTextInPixels(const CascadeFont& font, CascadeRect box, const CascadeString& text,
                          CascadeColor colour, unsigned long format);
    // This picture scaled to `size` with filtering: itself at its own size,
    // else the copy kept from the last call, remade when the size differs.
    // Null when the copy cannot be made.
    const CascadeBitmap* ScaledCopy(CascadeDims size) const;

    SDL_Surface* d_surface = nullptr;
    CascadePaintScale d_paint_scale;
    // The scaled copy: it goes with any change of the contents.
    mutable std::unique_ptr<CascadeBitmap> d_scaled_copy;
};

/*
 * Keeps one SDL surface of 32-bit pixels and makes, loads, scales, reads and draws on it. The ways
 * to replace the contents go through Destroy first, except ScaleTo, which builds a second bitmap
 * and swaps it in. Destroy also drops the paint scale, so a scale has to be set after the contents
 * are made. Drawing under a scale maps layout boxes to pixels and takes a source's picture from
 * ScaledCopy, which keeps its last result. Code here that changes pixels drops that kept copy
 * first, or a later scaled Blit would show the old picture.
 */
#include "platform/gfx/cascade_bitmap.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr Uint32 PIXEL_FORMAT = SDL_PIXELFORMAT_RGBA8888;
constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Takes 64 bits so an unsigned 32-bit side from a file header arrives unchanged: 0xFFFFFFFF is
// compared as 4294967295 and refused, where a 32-bit int would have made it -1.
bool side_fits(int64_t side) {
    return side >= 1 && side <= CascadeBitmap::MAX_SIDE;
}

// Bytes 00 00 05 00 give 5 << 8 = 1280. Each byte is widened before the shift, so a high first
// byte never lands in a sign bit.
uint32_t read_be32(const unsigned char* bytes) {
    return uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 | uint32_t{bytes[2]} << 8 |
           uint32_t{bytes[3]};
}

// False when `path` is a PNG whose header announces a side beyond MAX_SIDE:
// the decoder would allocate the whole picture before we could look at it.
// Other files and short files pass; the decoder judges them.
bool png_size_acceptable(const char* path) {
    FILE* file = fopen(path, "rb");
    if (!file) return true;
    unsigned char head[24];
    size_t got = fread(head, 1, sizeof head, file);
    fclose(file);
    if (got < sizeof head || memcmp(head, PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0) return true;
    // A PNG opens with its 8 byte signature, then the header chunk's length and type (4 bytes
    // each), so the width is at offset 16 and the height at 20.
    return side_fits(read_be32(head + 16)) && side_fits(read_be32(head + 20));
}

}  // namespace

bool CascadeBitmap::Create(CascadeDims size) {
    // Runs before the size check, so a refused size leaves the bitmap empty rather than holding
    // the earlier picture.
    Destroy();
    if (!side_fits(size.width) || !side_fits(size.height)) return false;
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, PIXEL_FORMAT);
    if (!surface) return false;
    // SDL hands out zeroed pixels, which in this format are transparent; the fill sets alpha to
    // 255.
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 0, 0, 0, 255));
    d_surface = surface;
    return true;
}

bool CascadeBitmap::CreateFromBitmapFile(const char* path) {
    Destroy();
    if (!path || !png_size_acceptable(path)) return false;
    SDL_Surface* loaded = IMG_Load(path);
    if (!loaded) return false;
    // The sides are checked again on the decoded picture, because the header check lets through
    // files that are not PNG.
    if (!side_fits(loaded->w) || !side_fits(loaded->h)) {
        SDL_FreeSurface(loaded);
        return false;
    }
    // GetPixels, CopyPixels and the stretching rely on this one pixel format, whatever the file
    // held. The conversion makes a new surface, so the loaded one is freed whether or not it
    // succeeds.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, PIXEL_FORMAT, 0);
    SDL_FreeSurface(loaded);
    if (!converted) return false;
    d_surface = converted;
    return true;
}

bool CascadeBitmap::CreateFromPixels(const CascadePixels& pixels) {
    const CascadeRect rect = pixels.GetRect();
    Destroy();
    if (pixels.IsEmpty() || !Create({rect.width, rect.height})) return false;
    CopyPixels({0, 0}, pixels.GetPixels(), {rect.width, rect.height}, rect);
    return true;
}

// All the work goes into a local bitmap, so a failure leaves this one as it was. After the swap
// the local one holds the old surface and frees it on return. The paint scale stays, since Swap
// does not move it.
bool CascadeBitmap::ScaleTo(CascadeDims size) {
    if (!d_surface) return false;
    // Compared with the surface's own sides, not GetRect, which would give layout units under a
    // paint scale.
    if (size.width == d_surface->w && size.height == d_surface->h) return true;
    CascadeBitmap scaled;
    if (!scaled.Create(size)) return false;
    if (SDL_SoftStretchLinear(d_surface, nullptr, scaled.d_surface, nullptr) != 0) return false;
    Swap(scaled);
    return true;
}

void CascadeBitmap::Destroy() {
    if (d_surface) SDL_FreeSurface(d_surface);
    d_surface = nullptr;
    d_paint_scale = CascadePaintScale();
    d_scaled_copy.reset();
}

void CascadeBitmap::Swap(CascadeBitmap& other) {
    std::swap(d_surface, other.d_surface);
    d_scaled_copy.reset();
    other.d_scaled_copy.reset();
}

// The pointer is either this bitmap or the kept copy, so it holds until the contents change or a
// call asks for another size. One copy is kept: a picture drawn in turn at two sizes is stretched
// again on each call.
const CascadeBitmap* CascadeBitmap::ScaledCopy(CascadeDims size) const {
    if (!d_surface) return nullptr;
    if (size.width == d_surface->w && size.height == d_surface->h) return this;
    if (d_scaled_copy) {
        const CascadeRect kept = d_scaled_copy->GetRect();
        if (kept.width == size.width && kept.height == size.height) return d_scaled_copy.get();
    }
    auto copy = std::make_unique<CascadeBitmap>();
    if (!copy->Create(size) ||
        SDL_SoftStretchLinear(d_surface, nullptr, copy->d_surface, nullptr) != 0) {
        d_scaled_copy.reset();
        return nullptr;
    }
    d_scaled_copy = std::move(copy);
    return d_scaled_copy.get();
}

// `surface` must not be the one already held, because Destroy frees that one before the new
// pointer is stored.
void CascadeBitmap::Adopt(SDL_Surface* surface) {
    Destroy();
    d_surface = surface;
}

CascadeRect CascadeBitmap::GetRect() const {
    if (!d_surface) return {};
    if (!d_paint_scale.IsIdentity())
        return {0, 0, d_paint_scale.size.width, d_paint_scale.size.height};
    return {0, 0, d_surface->w, d_surface->h};
}

uint32_t* CascadeBitmap::GetPixels() {
    return d_surface ? static_cast<uint32_t*>(d_surface->pixels) : nullptr;
}

const uint32_t* CascadeBitmap::GetPixels() const {
    return d_surface ? static_cast<const uint32_t*>(d_surface->pixels) : nullptr;
}

int CascadeBitmap::GetStride() const {
    // The pitch is in bytes and a pixel takes 4: a pitch of 5120 is 1280 words. Rows may be
    // padded, so step by this and not by the width.
    return d_surface ? d_surface->pitch / 4 : 0;
}

uint32_t CascadeBitmap::GetPixel(int x, int y) const {
    // 0 is also the value of a fully transparent black pixel, so a caller cannot tell the two
    // apart.
    if (!d_surface || x < 0 || y < 0 || x >= d_surface->w || y >= d_surface->h) return 0;
    return GetPixels()[static_cast<size_t>(y) * GetStride() + x];
}

void CascadeBitmap::CopyPixels(CascadePoint at, const uint32_t* pixels, CascadeDims size,
                               CascadeRect source) {
    if (!d_surface || !pixels || size.width <= 0 || size.height <= 0) return;
    d_scaled_copy.reset();
    CascadeRect from = ClipCopy(at, source, size, {d_surface->w, d_surface->h});
    if (from.IsEmpty()) return;
    uint32_t* target = GetPixels();
    for (int row = 0; row < from.height; ++row) {
        // Input rows are packed at `size.width` words while output rows follow the stride, hence
        // the copy row by row. With a width of 100 and a part starting at (5, 2), the first row is
        // read from word 205.
        const uint32_t* in = pixels + static_cast<size_t>(from.y + row) * size.width + from.x;
        uint32_t* out = target + static_cast<size_t>(at.y + row) * GetStride() + at.x;
        memcpy(out, in, static_cast<size_t>(from.width) * sizeof(uint32_t));
    }
}

void CascadeBitmap::Blit(CascadePoint at, const CascadeBitmap& source, CascadeRect source_rect) {
    if (!d_surface || source.IsEmpty() || &source == this) return;
    d_scaled_copy.reset();
    const CascadeBitmap* drawn = &source;
    if (!d_paint_scale.IsIdentity()) {
        // The source's pixels are layout units: its copy at the scale is
        // drawn, the part wanted taken through the same edges as the box.
        const CascadeRect whole = source.GetRect();
        drawn = source.ScaledCopy(d_paint_scale.Pixels({whole.width, whole.height}));
        if (!drawn) return;
        const CascadeRect box =
            d_paint_scale.ToPixels(CascadeRect{at.x, at.y, source_rect.width, source_rect.height});
        at = {box.x, box.y};
        source_rect = {d_paint_scale.Edge(source_rect.x), d_paint_scale.Edge(source_rect.y),
                       box.width, box.height};
    }
    SDL_Rect from{source_rect.x, source_rect.y, source_rect.width, source_rect.height};
    // SDL takes the size from `from` and ignores the width and height given here; it also clips to
    // the target.
    SDL_Rect to{at.x, at.y, 0, 0};
    SDL_SetSurfaceBlendMode(drawn->d_surface, SDL_BLENDMODE_BLEND);
    SDL_BlitSurface(drawn->d_surface, &from, d_surface, &to);
}

void CascadeBitmap::FillRect(CascadeRect rect, CascadeColor colour) {
    if (!d_surface) return;
    d_scaled_copy.reset();
    if (!d_paint_scale.IsIdentity()) rect = d_paint_scale.ToPixels(rect);
    // Clipping comes after the mapping, because the surface's sides are in pixels. SDL_FillRect
    // writes the colour with its alpha and does not blend.
    CascadeRect clipped = rect.Intersect({0, 0, d_surface->w, d_surface->h});
    if (clipped.IsEmpty()) return;
    SDL_Rect area{clipped.x, clipped.y, clipped.width, clipped.height};
    SDL_FillRect(
        d_surface, &area,
        SDL_MapRGBA(d_surface->format, colour.red, colour.green, colour.blue, colour.alpha));
}

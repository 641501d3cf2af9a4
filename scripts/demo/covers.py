"""Cover pictures: a gradient, a few shapes and the album's initial, made
from the album's name so each album keeps its own picture."""

import colorsys
import hashlib
import io

from PIL import Image, ImageDraw, ImageFilter, ImageFont

# Fonts that the project's dependencies install: Latin, Greek and Cyrillic,
# then CJK.
FONTS = ["/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc"]


def same_mask(a, b):
    return a.size == b.size and bytes(a) == bytes(b)


def font_for(text, size):
    """The first font that has every character of `text`; None if none has."""
    for path in FONTS:
        try:
            font = ImageFont.truetype(path, size)
        except OSError:
            continue
        # A character the font lacks is drawn as the font's empty-box glyph.
        missing = font.getmask("\U0010fffd")
        if all(not same_mask(font.getmask(c), missing) for c in text if not c.isspace()):
            return font
    return None


def cover(album, artist, size=500):
    """A JPEG cover for `album` by `artist`, as bytes."""
    digest = hashlib.sha256(album.encode()).digest()
    hue = digest[0] / 255
    a = tuple(int(255 * c) for c in colorsys.hsv_to_rgb(hue, 0.55, 0.55))
    b = tuple(int(255 * c) for c in colorsys.hsv_to_rgb((hue + 0.12) % 1, 0.35, 0.95))
    image = Image.new("RGB", (size, size))
    draw = ImageDraw.Draw(image)
    for y in range(size):
        f = y / size
        draw.line([(0, y), (size, y)], fill=tuple(int(a[i] * (1 - f) + b[i] * f) for i in range(3)))
    shapes = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    shape_draw = ImageDraw.Draw(shapes)
    for i in range(6):
        x, y, r = digest[6 + i] * size // 256, digest[12 + i] * size // 256, 40 + digest[18 + i] % 120
        rgb = colorsys.hsv_to_rgb((hue + 0.3 + 0.1 * i) % 1, 0.5, 0.9)
        colour = tuple(int(255 * c) for c in rgb) + (120,)
        if i % 2:
            shape_draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)
        else:
            shape_draw.rectangle([x - r, y - r // 3, x + r, y + r // 3], fill=colour)
    shapes = shapes.filter(ImageFilter.GaussianBlur(6))
    image.paste(shapes, (0, 0), shapes)
    draw = ImageDraw.Draw(image)
    draw.rectangle([0, size * 3 // 4, size, size], fill=(0, 0, 0))
    for text, height, top in ((album, 44, size * 3 // 4 + 18), (artist, 26, size * 3 // 4 + 74)):
        font = font_for(text, height)
        if font:
            draw.text((24, top), text, font=font, fill=(245, 240, 230))
    out = io.BytesIO()
    image.save(out, "JPEG", quality=88)
    return out.getvalue()

/*
 * Converts outside bytes to UTF-8 and cuts UTF-8 text without splitting a character. The Latin-1
 * and UTF-16 readers decode to code points and write them with append_utf8, which replaces what
 * cannot be encoded. The UTF-8 readers instead measure each sequence with sequence_length and keep
 * the valid bytes as they are. The conversions stop at the first zero byte, while is_utf8 goes
 * through the whole size it is given.
 */
#include "platform/core/utf8_text.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;
constexpr char32_t MAX_CODE_POINT = 0x10FFFF;

bool is_surrogate(char32_t c) {
    return c >= 0xD800 && c <= 0xDFFF;
}

void append_utf8(std::string& out, char32_t c) {
    // Replacing here means that no caller can write a surrogate or an out-of-range value, whatever
    // it decoded.
    if (c > MAX_CODE_POINT || is_surrogate(c)) c = REPLACEMENT;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte takes the bits above the low six: U+00E9 gives 0xC0 | 3 and 0x80 | 0x29,
        // the bytes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The length of the valid UTF-8 sequence at `text[at]` (of `size` bytes), 0
// when the bytes there do not form one.
size_t sequence_length(const unsigned char* text, size_t size, size_t at) {
    const unsigned char lead = text[at];
    if (lead < 0x80) return 1;
    size_t length = 0;
    char32_t value = 0;
    char32_t smallest = 0;
    // C0 and C1 are left out because they could only start overlong forms of values below 0x80.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        smallest = 0x10000;
    } else {
        return 0;
    }
    // Needs at < size, which the callers' loops ensure; the check keeps the loop below from
    // reading past the end.
    if (length > size - at) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = text[at + i];
        if ((next & 0xC0) != 0x80) return 0;
        value = (value << 6) | (next & 0x3F);
    }
    // The lead byte alone does not rule out every bad form: E0 80 80 decodes to 0, below the 0x800
    // that three bytes are for, and ED A0 80 decodes to the surrogate D800.
    if (value < smallest || value > MAX_CODE_POINT || is_surrogate(value)) return 0;
    return length;
}

// The number of bytes of `size` before the first zero byte.
size_t until_zero(const char* bytes, size_t size) {
    const void* zero = memchr(bytes, 0, size);
    return zero ? static_cast<size_t>(static_cast<const char*>(zero) - bytes) : size;
}

}  // namespace

std::string utf8_from_latin1(const unsigned char* bytes, size_t size) {
    std::string out;
    if (!bytes) return out;
    out.reserve(size);
    // A Latin-1 byte is its own code point, so bytes from 0x80 up become two bytes and the text
    // may outgrow the reserved size.
    for (size_t i = 0; i < size && bytes[i] != 0; ++i) append_utf8(out, bytes[i]);
    return out;
}

std::string utf8_from_utf16(const unsigned char* bytes, size_t size, Utf16Order order) {
    std::string out;
    if (!bytes) return out;
    size_t at = 0;
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        order = Utf16Order::LITTLE;
        at = 2;
    } else if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        order = Utf16Order::BIG;
        at = 2;
    }
    auto unit_at = [&](size_t i) -> char32_t {
        return order == Utf16Order::LITTLE ? char32_t{bytes[i]} | char32_t{bytes[i + 1]} << 8
                                           : char32_t{bytes[i]} << 8 | char32_t{bytes[i + 1]};
    };
    out.reserve(size);
    // at never passes size, so the unsigned difference cannot wrap; an odd last byte leaves 1 and
    // ends the loop.
    while (size - at >= 2) {
        char32_t unit = unit_at(at);
        at += 2;
        if (unit == 0) break;
        // The second unit is consumed only when it is a low surrogate; otherwise the next round
        // decodes it as a character of its own.
        if (unit >= 0xD800 && unit <= 0xDBFF && size - at >= 2) {
            char32_t low = unit_at(at);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                at += 2;
                // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200,
                // which is U+1F600.
                append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                continue;
            }
        }
        append_utf8(out, unit);  // a lone surrogate becomes U+FFFD there
    }
    return out;
}

std::string utf8_validated(const char* bytes, size_t size) {
    std::string out;
    if (!bytes) return out;
    size = until_zero(bytes, size);
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
    size_t at = 0;
    if (size >= 3 && text[0] == 0xEF && text[1] == 0xBB && text[2] == 0xBF) at = 3;
    out.reserve(size - at);
    while (at < size) {
        size_t length = sequence_length(text, size, at);
        if (length == 0) {
            // For E2 82 41 the lead byte is replaced, the loop below skips 82, and the 41 is kept
            // as "A".
            append_utf8(out, REPLACEMENT);
            ++at;
            // The rest of a broken sequence goes with its replacement.
            while (at < size && (text[at] & 0xC0) == 0x80) ++at;
            continue;
        }
        out.append(bytes + at, length);
        at += length;
    }
    return out;
}

bool is_utf8(const char* bytes, size_t size) {
    if (!bytes) return size == 0;
    const unsigned char* text = reinterpret_cast<const unsigned char*>(bytes);
    for (size_t at = 0; at < size;) {
        size_t length = sequence_length(text, size, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

std::string utf8_or_latin1(const char* bytes, size_t size) {
    if (!bytes) return {};
    size = until_zero(bytes, size);
    // The bytes "caf" E9 fail here, since E9 announces three bytes and only one is left, so they
    // are read as Latin-1 and give "café".
    if (is_utf8(bytes, size)) return std::string(bytes, size);
    return utf8_from_latin1(reinterpret_cast<const unsigned char*>(bytes), size);
}

size_t utf8_cut_length(const char* text, size_t size, size_t limit) {
    if (!text || size <= limit) return text ? size : 0;
    // text[cut] is the first byte left out, and it exists because size is above limit. For 61 C3
    // A9 with limit 2 it is A9, so cut moves back to 1 and only the "a" stays.
    size_t cut = limit;
    // Back over continuation bytes to the start of the character that the
    // limit would split.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return cut;
}

void utf8_copy_limited(char* target, size_t capacity, const std::string& text) {
    if (!target || capacity == 0) return;
    // One byte of the capacity is set aside for the closing zero, so a capacity of 1 gives the
    // empty string.
    size_t length = utf8_cut_length(text.data(), text.size(), capacity - 1);
    memcpy(target, text.data(), length);
    target[length] = '\0';
}

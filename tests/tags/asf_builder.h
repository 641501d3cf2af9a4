#pragma once
// Builds small ASF (WMA) files byte by byte for the tag processor's tests:
// the Header Object with Content Description, Extended Content Description,
// File Properties and any other object as its children.

#include <cstdint>
#include <string>
#include <vector>

namespace asf_builder {

// Object identifiers as they stand in the file.
inline const std::string HEADER_ID(
    "\x30\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
inline const std::string FILE_PROPERTIES_ID(
    "\xA1\xDC\xAB\x8C\x47\xA9\xCF\x11\x8E\xE4\x00\xC0\x0C\x20\x53\x65", 16);
inline const std::string CONTENT_DESCRIPTION_ID(
    "\x33\x26\xB2\x75\x8E\x66\xCF\x11\xA6\xD9\x00\xAA\x00\x62\xCE\x6C", 16);
inline const std::string EXTENDED_CONTENT_ID(
    "\x40\xA4\xD0\xD2\x07\xE3\xD2\x11\x97\xF0\x00\xA0\xC9\x5E\xA8\x50", 16);
// Header Extension Object: 5FBF03B5-A92E-11CF-8EE3-00C00C205365.
inline const std::string HEADER_EXTENSION_ID(
    "\xB5\x03\xBF\x5F\x2E\xA9\xCF\x11\x8E\xE3\x00\xC0\x0C\x20\x53\x65", 16);

// `value` as `bytes` little-endian bytes.
inline std::string le(uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
    return out;
}

// 8-bit text as UTF-16LE, with a zero code unit after it when `terminated`.
inline std::string utf16(const std::string& text, bool terminated = true) {
    std::string out;
    for (char c : text) {
        out.push_back(c);
        out.push_back('\0');
    }
    if (terminated) out.append(2, '\0');
    return out;
}

// An object: identifier, size (counting the 24 header bytes) and body.
inline std::string object(const std::string& id, const std::string& body) {
    return id + le(24 + body.size(), 8) + body;
}

// A whole file: the Header Object holding `children` (their count as given,
// unless `count` says otherwise), followed by `trailer`.
inline std::string file(const std::vector<std::string>& children, int64_t count = -1,
                        const std::string& trailer = "") {
    std::string body;
    for (const std::string& child : children) body += child;
    uint64_t n = count < 0 ? children.size() : static_cast<uint64_t>(count);
    return HEADER_ID + le(30 + body.size(), 8) + le(n, 4) + "\x01\x02" + body + trailer;
}

// Content Description with the five texts (UTF-16LE, terminated when not empty).
inline std::string content_description(const std::string& title, const std::string& author,
                                       const std::string& copyright = "",
                                       const std::string& description = "",
                                       const std::string& rating = "") {
    const std::string texts[] = {title, author, copyright, description, rating};
    std::string lengths, strings;
    for (const std::string& text : texts) {
        std::string wide = text.empty() ? "" : utf16(text);
        lengths += le(wide.size(), 2);
        strings += wide;
    }
    return object(CONTENT_DESCRIPTION_ID, lengths + strings);
}

// One extended content descriptor: the name (given as UTF-16LE bytes, so
// damaged names can be built), the value type and the raw value.
struct Descriptor {
    std::string name;
    unsigned type;
    std::string value;
};

// A descriptor with a string value.
inline Descriptor text(const std::string& name, const std::string& value) {
    return {utf16(name), 0, utf16(value)};
}

// A descriptor with a DWORD value.
inline Descriptor dword(const std::string& name, uint32_t value) {
    return {utf16(name), 3, le(value, 4)};
}

// A "WM/Picture" value: picture type 3 (front cover), the data length
// (`declared` when given, else the data's), MIME type, description, data.
inline Descriptor picture(const std::string& mime, const std::string& data,
                          const std::string& description = "cover", int64_t declared = -1) {
    uint64_t length = declared < 0 ? data.size() : static_cast<uint64_t>(declared);
    return {utf16("WM/Picture"), 1,
            "\x03" + le(length, 4) + utf16(mime) + utf16(description) + data};
}

inline std::string extended_content(const std::vector<Descriptor>& descriptors) {
    std::string body = le(descriptors.size(), 2);
    for (const Descriptor& d : descriptors) {
        body += le(d.name.size(), 2) + d.name + le(d.type, 2) + le(d.value.size(), 2) + d.value;
    }
    return object(EXTENDED_CONTENT_ID, body);
}

// File Properties with the play duration (100 ns units) and preroll (ms).
inline std::string file_properties(uint64_t play_duration, uint64_t preroll) {
    std::string body = std::string(16, '\x11') + le(4096, 8) + le(0, 8) + le(1, 8) +
                       le(play_duration, 8) + le(play_duration, 8) + le(preroll, 8) + le(2, 4) +
                       le(3200, 4) + le(3200, 4) + le(128000, 4);
    return object(FILE_PROPERTIES_ID, body);
}

}  // namespace asf_builder

#pragma once
// A small MP3 file for the scanner's tests: an ID3v2.3 tag of text frames,
// then a little audio.

#include <string>
#include <utility>
#include <vector>

#include "tests/tags/id3_fixtures.h"

// The bytes of an MP3 file whose tag holds `frames` (id, ISO-8859-1 text).
inline std::string tagged_mp3(const std::vector<std::pair<std::string, std::string>>& frames) {
    std::string body;
    for (const auto& [id, text] : frames) body += id3v2_text_frame(id, text);
    return id3v2_tag(body) + std::string(256, '\xff');
}

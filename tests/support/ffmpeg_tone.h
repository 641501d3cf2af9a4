#pragma once
// Audio files for tests, made by ffmpeg (found on the PATH).

#include <string>
#include <vector>

// Runs ffmpeg with `args` after its quiet, overwrite and no-input options;
// false when ffmpeg is missing or fails.
bool run_ffmpeg(const std::vector<std::string>& args);

// Makes `path`, a 440 Hz tone of `seconds`, with `options` (metadata, codecs,
// further inputs) before the file name; false when ffmpeg cannot.
bool make_tone(const std::string& path, double seconds,
               const std::vector<std::string>& options = {});

// Makes `path`, an MP3 tone of `seconds` tagged with `tags` ("key=value");
// with `picture`, that JPEG is embedded as the tag's front cover (ID3v2.3).
bool make_tagged_tone(const std::string& path, double seconds, const std::vector<std::string>& tags,
                      const std::string& picture = "");

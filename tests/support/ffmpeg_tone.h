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

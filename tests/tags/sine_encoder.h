#pragma once
// Real audio files for the tests, made by ffmpeg from a one-second sine tone.

#include <optional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"

// Runs ffmpeg on a one-second sine tone with `args` (options and the output
// file); true when it succeeded.
inline bool encode_sine(std::vector<std::string> args) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) return false;
    args.insert(args.begin(),
                {ffmpeg, "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=d=1"});
    ChildProcess process;
    if (!process.Start(args, CleanEnvironmentWith({}))) return false;
    std::optional<int> code = process.WaitForExit();
    return code && *code == 0;
}

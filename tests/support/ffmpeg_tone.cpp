#include "tests/support/ffmpeg_tone.h"

#include <optional>

#include "tests/support/child_process.h"

bool run_ffmpeg(const std::vector<std::string>& args) {
    std::string ffmpeg = FindOnPath("ffmpeg");
    if (ffmpeg.empty()) return false;
    std::vector<std::string> command = {ffmpeg, "-nostdin", "-loglevel", "error", "-y"};
    command.insert(command.end(), args.begin(), args.end());
    ChildProcess process;
    if (!process.Start(command, CleanEnvironmentWith({}))) return false;
    std::optional<int> code = process.WaitForExit();
    return code && *code == 0;
}

bool make_tone(const std::string& path, double seconds, const std::vector<std::string>& options) {
    std::vector<std::string> args = {"-f", "lavfi", "-i",
                                     "sine=frequency=440:duration=" + std::to_string(seconds)};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back(path);
    return run_ffmpeg(args);
}

/*
 * Builds ffmpeg command lines and runs them as child processes to produce audio files.
 * make_tagged_tone turns tags and a picture into options, make_tone puts them between the
 * generated sine input and the output path, and run_ffmpeg reports success for exit code 0 alone,
 * so a timeout or a death by signal counts as failure.
 */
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

bool make_tagged_tone(const std::string& path, double seconds, const std::vector<std::string>& tags,
                      const std::string& picture) {
    std::vector<std::string> options;
    if (!picture.empty()) {
        // The picture as a second input, kept as it is and marked as the cover.
        options = {"-i", picture, "-map", "0", "-map", "1", "-c:v", "copy"};
        options.insert(options.end(), {"-disposition:v", "attached_pic", "-id3v2_version", "3"});
    }
    for (const std::string& tag : tags) {
        options.push_back("-metadata");
        options.push_back(tag);
    }
    return make_tone(path, seconds, options);
}

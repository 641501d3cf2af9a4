/*
 * Splits the argument text from its end: a last word that looks like a size is parsed and cut off,
 * and what remains is the file name.
 */
#include "platform/app/screenshot_request.h"

#include <cstdint>

#include "platform/core/decimal.h"

namespace {

constexpr const char* USAGE = "usage: cascade screenshot FILE.png [WIDTHxHEIGHT]";
// Far beyond any size allowed, and small enough to add and multiply safely.
constexpr uint64_t SIDE_CAP = 1000000;

// For "my shot 2.png" the last word "2.png" has a dot, so it stays in the name.
bool is_size_word(const std::string& word) {
    return !word.empty() && word[0] >= '0' && word[0] <= '9' &&
           word.find_first_of("./") == std::string::npos;
}

// "WIDTHxHEIGHT" in decimal digits; false for anything else.
bool parse_size(const std::string& word, CascadeDims& size) {
    const size_t cross = word.find('x');
    if (cross == std::string::npos) return false;
    uint64_t width = 0;
    uint64_t height = 0;
    if (!parse_decimal(word.substr(0, cross).c_str(), SIDE_CAP, &width) ||
        !parse_decimal(word.substr(cross + 1).c_str(), SIDE_CAP, &height)) {
        return false;
    }
    // Reached only when both sides parsed, so a malformed word leaves the caller's size untouched.
    size = {static_cast<int>(width), static_cast<int>(height)};
    return true;
}

}  // namespace

bool ParseScreenshotRequest(const std::string& args, ScreenshotRequest& request,
                            std::string& error) {
    std::string path = args;
    const size_t space = path.rfind(' ');
    if (space != std::string::npos && is_size_word(path.substr(space + 1))) {
        const std::string word = path.substr(space + 1);
        if (!parse_size(word, request.size)) {
            error = "malformed size " + word + " (" + USAGE + ")";
            return false;
        }
        // Drops the whole run of spaces before the size: "a.png  800x600" is cut at 5. With only
        // spaces there, npos + 1 wraps to 0 and the path becomes empty.
        path.erase(path.find_last_not_of(' ', space) + 1);
    }
    if (path.empty()) {
        error = USAGE;
        return false;
    }
    request.path = path;
    return true;
}

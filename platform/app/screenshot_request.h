#pragma once
// The arguments of the control channel's "cascade screenshot FILE
// [WIDTHxHEIGHT]".

#include <string>

#include "platform/gfx/cascade_display.h"

struct ScreenshotRequest {
    std::string path;
    CascadeDims size{CascadeDisplay::WIDTH, CascadeDisplay::HEIGHT};
};

// Reads `args`, the line after "screenshot" with its leading spaces. The file
// name is the whole of it, spaces and all, unless its last word (after a
// space) begins with a digit and holds no '.' or '/': that word is the size,
// decimal WIDTH, "x", decimal HEIGHT. False, with `error` set to the reply's
// text, when no file is named or that word is not such a size; the size's
// bounds are the display's to judge.
bool ParseScreenshotRequest(const std::string& args, ScreenshotRequest& request,
                            std::string& error);

#pragma once
// How a control-channel reply travels on the wire: dot-stuffed lines ended by a
// line holding a single ".", so a client always knows where a reply ends.

#include <string>

// Frames `text`: a newline is added when it does not end in one (so the empty
// text becomes one empty line), every line that begins with "." gets one more
// "." in front, and ".\n" follows. Any other byte passes unchanged.
std::string FrameEcpReply(const std::string& text);

/*
 * Ends a reply with a line holding one dot, and doubles the dot that opens any line of its text.
 */
#include "platform/ecp_reply_framing.h"

std::string FrameEcpReply(const std::string& text) {
    std::string framed;
    framed.reserve(text.size() + 4);
    bool at_line_start = true;
    for (char c : text) {
        if (at_line_start && c == '.') framed += '.';
        framed += c;
        at_line_start = c == '\n';
    }
    if (!at_line_start || text.empty()) framed += '\n';
    framed += ".\n";
    return framed;
}

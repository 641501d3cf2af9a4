/*
 * Builds a framed reply in one pass, copying line by line with each newline kept.
 */
#include "platform/control/ecp_reply_framing.h"

std::string FrameEcpReply(const std::string& text) {
    std::string framed;
    framed.reserve(text.size() + 8);
    size_t line_start = 0;
    while (line_start < text.size()) {
        size_t newline = text.find('\n', line_start);
        size_t line_end = newline == std::string::npos ? text.size() : newline + 1;
        // Keeps a text line "." from passing for the end mark: "a\n.b" becomes "a\n..b\n.\n".
        if (text[line_start] == '.') framed += '.';
        framed.append(text, line_start, line_end - line_start);
        line_start = line_end;
    }
    if (text.empty() || text.back() != '\n') framed += '\n';
    framed += ".\n";
    return framed;
}

/*
 * Starts the program under test with headless settings and reads its output until the control port
 * is announced. The constructor builds the argument list and the environment for the inherited
 * Start, and WaitForControlPort turns the announced line into a number.
 */
#include "tests/support/lirava_process.h"

#include <gtest/gtest.h>

#include <regex>

LiravaProcess::LiravaProcess(const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
    std::vector<std::string> argv{LIRAVA_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    // Port 0: the program picks a free port and announces it.
    std::vector<std::string> settings{"CASCADE_HOME=" + d_home.path(), "CASCADE_ECP_PORT=0",
                                      "CASCADE_ECP_BIND=127.0.0.1", "SDL_AUDIODRIVER=dummy",
                                      "SDL_VIDEODRIVER=offscreen"};
    // The caller's settings follow the defaults; the override promised in the header rests on this
    // order.
    settings.insert(settings.end(), env.begin(), env.end());
    Start(argv, CleanEnvironmentWith(settings));
}

LiravaProcess::~LiravaProcess() {
    // d_home is destroyed before the base class part, so stopping in ~ChildProcess would come
    // after the directory had gone.
    Stop();
}

uint16_t LiravaProcess::WaitForControlPort(int timeout_ms) {
    // Not anchored at the start: another thread's unfinished line (a memory
    // report's label, say) may come first.
    const std::string pattern = "Control channel listening on port ([0-9]{1,5})$";
    std::optional<std::string> line = WaitForLine(pattern, timeout_ms);
    std::smatch match;
    if (!line || !std::regex_search(*line, match, std::regex(pattern))) {
        ADD_FAILURE() << "lirava did not open its control channel; its output:\n" << Output();
        return 0;
    }
    // Five digits at most cannot overflow, but 99999 matches the pattern, hence the range check.
    unsigned long port = std::stoul(match[1].str());
    if (port == 0 || port > 65535) {
        ADD_FAILURE() << "lirava announced an impossible port: " << *line;
        return 0;
    }
    return static_cast<uint16_t>(port);
}

std::vector<std::string> EnvironmentForPort(uint16_t port) {
    return CleanEnvironmentWith({"CASCADE_ECP_PORT=" + std::to_string(port)});
}

#pragma once
// The real lirava program, run headless for a test: its own fresh
// CASCADE_HOME, a control channel on a free port, SDL's dummy audio driver
// and off-screen video.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

class LiravaProcess : public ChildProcess {
  public:
    // Starts LIRAVA_BINARY (argv[0] is its full path) with `args` and the
    // control channel on a free port, which it announces. `env`
    // ("NAME=value") overrides the defaults; a CASCADE_HOME given there
    // replaces the fresh one. A start failure is a test failure.
    explicit LiravaProcess(const std::vector<std::string>& args,
                           const std::vector<std::string>& env = {});
    // Stops the program before its home directory goes.
    ~LiravaProcess() override;

    // Waits for "Control channel listening on port N" and returns N; 0, with
    // a test failure, when it does not come.
    uint16_t WaitForControlPort(int timeout_ms = DEFAULT_TIMEOUT_MS);
    // The fresh CASCADE_HOME made for this run (used unless `env` named another).
    const std::string& home() const { return d_home.path(); }

  private:
    TempDir d_home;
};

// The environment LiravaProcess gives the program, for other programs that
// must find the same control channel (liravactl): the clean environment with
// CASCADE_ECP_PORT=`port`.
std::vector<std::string> EnvironmentForPort(uint16_t port);

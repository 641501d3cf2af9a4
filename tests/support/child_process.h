#pragma once
// A program run as a child process for a test. Its standard output and
// standard error go through one pipe that a thread collects; its standard
// input is /dev/null. The child leads its own process group, so a kill on
// timeout also ends what it started (a shell pipeline, for instance).

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class ChildProcess {
  public:
    // Generous limits that only catch hangs.
    static constexpr int DEFAULT_TIMEOUT_MS = 30000;

    ChildProcess() = default;
    // Kills the child if it still runs, then reaps it.
    virtual ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Runs argv[0] (a path) with `argv` and exactly the environment `env`
    // ("NAME=value" entries). False, with a test failure, when it cannot start.
    bool Start(const std::vector<std::string>& argv, const std::vector<std::string>& env);

    // Waits until a line of output contains a match of the ECMAScript regular
    // expression `pattern`; returns that line (without its newline). Nullopt
    // when the output ends or `timeout_ms` passes first.
    std::optional<std::string> WaitForLine(const std::string& pattern,
                                           int timeout_ms = DEFAULT_TIMEOUT_MS);
    // Sends `signal_number` to the child; false when it has already been reaped.
    bool Signal(int signal_number);
    // Waits for the child to exit and for its output to end. Returns the exit
    // code, or -N when signal N ended it. After `timeout_ms` the process group
    // is killed, a test failure (with the output) is added and nullopt returned.
    std::optional<int> WaitForExit(int timeout_ms = DEFAULT_TIMEOUT_MS);
    // Everything the child has written so far.
    std::string Output() const;
    // The child's process id; -1 before it starts.
    pid_t pid() const { return d_pid; }

  protected:
    // Kills the process group if the child still runs and waits until it is reaped.
    void Stop();

  private:
    void CollectOutput(int read_fd);
    void Reap();

    pid_t d_pid = -1;
    std::thread d_reader;
    std::thread d_reaper;
    mutable std::mutex d_mutex;
    std::condition_variable d_changed;
    std::string d_output;         // guarded by d_mutex
    bool d_output_ended = false;  // guarded by d_mutex
    bool d_reaped = false;        // guarded by d_mutex
    int d_status = 0;             // waitpid status once reaped; guarded by d_mutex
};

// The test's own environment without CASCADE_* variables, then `changes`
// ("NAME=value") applied over it; for ChildProcess::Start.
std::vector<std::string> CleanEnvironmentWith(const std::vector<std::string>& changes);

// The full path of `program` found on PATH, or "" when it is not there.
std::string FindOnPath(const std::string& program);

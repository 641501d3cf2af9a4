/*
 * Spawns a program with its output on a pipe and lets tests wait for lines, signals and its end.
 * Start launches two threads: one appends pipe data to the shared output text, the other waits for
 * the child's exit and records its status. Both work under one mutex and notify one condition
 * variable, which wakes WaitForLine and WaitForExit to look again. Stop kills the process group
 * and joins both threads, so it also serves the timeout path and the destructor. The free
 * functions at the end prepare the environment and program path that Start expects.
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <regex>

extern char** environ;

namespace {

// The pointers borrow the strings' own buffers, so `texts` must outlive the result and stay
// unchanged. The null at the end is the terminator posix_spawn looks for: two strings give three
// pointers.
std::vector<char*> PointerArray(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) pointers.push_back(const_cast<char*>(text.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

// Cuts at the first '=', so "A=b=c" gives "A"; an entry without '=' is returned whole.
std::string NameOf(const std::string& entry) {
    return entry.substr(0, entry.find('='));
}

}  // namespace

ChildProcess::~ChildProcess() {
    Stop();
}

bool ChildProcess::Start(const std::vector<std::string>& argv,
                         const std::vector<std::string>& env) {
    if (argv.empty() || d_pid > 0) {
        ADD_FAILURE() << "ChildProcess::Start needs a program and may run once";
        return false;
    }
    int pipe_fds[2];
    // With O_CLOEXEC the original descriptors vanish at exec, while the dup2 copies on stdout and
    // stderr stay open. Without it, another child spawned meanwhile could inherit the write end
    // and hold back the end of output.
    if (pipe2(pipe_fds, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe2: " << strerror(errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t no_signals;
    sigset_t all_signals;
    sigemptyset(&no_signals);
    sigfillset(&all_signals);
    // The child starts with no signal blocked and every signal at its default,
    // whatever the test's threads had set.
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setsigdefault(&attributes, &all_signals);
    // Group 0 means a new group whose id is the child's own pid; the kill(-d_pid, ...) calls in
    // Stop rely on that.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    std::vector<char*> argv_pointers = PointerArray(argv);
    std::vector<char*> env_pointers = PointerArray(env);
    pid_t pid = -1;
    int error = posix_spawn(&pid, argv[0].c_str(), &actions, &attributes, argv_pointers.data(),
                            env_pointers.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent must drop its write end, or the reader's read() would never report the end of the
    // pipe.
    close(pipe_fds[1]);
    if (error != 0) {
        close(pipe_fds[0]);
        ADD_FAILURE() << "cannot start " << argv[0] << ": " << strerror(error);
        return false;
    }
    // Set before the threads start, because Reap reads d_pid without taking the lock first.
    d_pid = pid;
    d_reader = std::thread([this, fd = pipe_fds[0]] { CollectOutput(fd); });
    d_reaper = std::thread([this] { Reap(); });
    return true;
}

void ChildProcess::CollectOutput(int read_fd) {
    char buffer[4096];
    for (;;) {
        ssize_t n = read(read_fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR) continue;
        // Locked after read() returns, so a quiet child does not keep the other methods from the
        // mutex.
        std::lock_guard<std::mutex> guard(d_mutex);
        if (n <= 0) {
            d_output_ended = true;
            d_changed.notify_all();
            break;
        }
        d_output.append(buffer, static_cast<size_t>(n));
        d_changed.notify_all();
    }
    close(read_fd);
}

void ChildProcess::Reap() {
    // Waits without reaping first, so that Signal never reaches a recycled pid:
    // the pid is only released below, under the lock Signal takes.
    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(d_pid), &info, WEXITED | WNOWAIT) != 0 &&
           errno == EINTR) {
    }
    std::lock_guard<std::mutex> guard(d_mutex);
    int status = 0;
    while (waitpid(d_pid, &status, 0) < 0 && errno == EINTR) {
    }
    d_status = status;
    d_reaped = true;
    d_changed.notify_all();
}

std::optional<std::string> ChildProcess::WaitForLine(const std::string& pattern, int timeout_ms) {
    const std::regex expression(pattern);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock<std::mutex> lock(d_mutex);
    size_t line_start = 0;
    for (;;) {
        size_t newline;
        while ((newline = d_output.find('\n', line_start)) != std::string::npos) {
            std::string line = d_output.substr(line_start, newline - line_start);
            // The position survives the waits below, so a call tests each complete line once. A
            // new call starts again from the beginning of the output and can return a line that an
            // earlier call already matched.
            line_start = newline + 1;
            if (std::regex_search(line, expression)) return line;
        }
        // Text without a final newline is tested once the output has ended; before that, more of
        // the line could still arrive.
        if (d_output_ended) {
            std::string last = d_output.substr(line_start);
            if (!last.empty() && std::regex_search(last, expression)) return last;
            return std::nullopt;
        }
        if (d_changed.wait_until(lock, deadline) == std::cv_status::timeout) return std::nullopt;
    }
}

bool ChildProcess::Signal(int signal_number) {
    std::lock_guard<std::mutex> guard(d_mutex);
    if (d_pid <= 0 || d_reaped) return false;
    return kill(d_pid, signal_number) == 0;
}

std::optional<int> ChildProcess::WaitForExit(int timeout_ms) {
    if (d_pid <= 0) return std::nullopt;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::unique_lock<std::mutex> lock(d_mutex);
    // Both conditions are needed: d_reaped makes d_status valid, and d_output_ended makes the
    // collected output complete. The two threads can finish in either order.
    bool done = d_changed.wait_until(lock, deadline, [this] { return d_reaped && d_output_ended; });
    if (!done) {
        // Stop and Output lock d_mutex themselves, and a std::mutex cannot be locked twice by one
        // thread.
        lock.unlock();
        Stop();
        ADD_FAILURE() << "the child did not finish within " << timeout_ms
                      << " ms and was killed; its output:\n"
                      << Output();
        return std::nullopt;
    }
    // An exit with code 3 returns 3; death by SIGKILL, signal 9, returns -9.
    if (WIFEXITED(d_status)) return WEXITSTATUS(d_status);
    return -WTERMSIG(d_status);
}

std::string ChildProcess::Output() const {
    std::lock_guard<std::mutex> guard(d_mutex);
    return d_output;
}

void ChildProcess::Stop() {
    if (d_pid <= 0) return;
    {
        std::lock_guard<std::mutex> guard(d_mutex);
        if (!d_reaped) kill(-d_pid, SIGKILL);
    }
    // Joined without holding the lock, since Reap needs it to record the status before it can
    // finish.
    if (d_reaper.joinable()) d_reaper.join();
    {
        // The group is gone (the pipe's last writers with it) once it was
        // killed; a child that exited on its own may have left members behind.
        std::lock_guard<std::mutex> guard(d_mutex);
        if (!d_output_ended) kill(-d_pid, SIGKILL);
    }
    if (d_reader.joinable()) d_reader.join();
}

std::vector<std::string> CleanEnvironmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry; ++entry) {
        std::string text = *entry;
        // Searching backwards from position 0 can match at the very start alone, so this is a
        // prefix test.
        if (text.rfind("CASCADE_", 0) == 0) continue;
        result.push_back(text);
    }
    for (const std::string& change : changes) {
        std::string name = NameOf(change);
        // Removing the old entries first makes a change replace a variable rather than duplicate
        // it. When two changes share a name, the later one wins.
        std::erase_if(result, [&](const std::string& entry) { return NameOf(entry) == name; });
        result.push_back(change);
    }
    return result;
}

std::string FindOnPath(const std::string& program) {
    const char* path = getenv("PATH");
    std::string directories = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= directories.size()) {
        size_t end = directories.find(':', start);
        if (end == std::string::npos) end = directories.size();
        std::string candidate = directories.substr(start, end - start) + "/" + program;
        // Empty PATH entries are skipped: "/a::/b" tries /a and then /b. At the last entry `end`
        // is the string's size, so the next start lies past it and the loop ends.
        if (end > start && access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return "";
}

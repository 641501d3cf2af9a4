#pragma once
// Control-channel servers for the server's own tests: a loopback server on a
// free port, and handlers that answer at once or later from another thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "platform/control/ecp_server.h"

// The defaults, on 127.0.0.1 and a free port.
EcpConfig LoopbackConfig();

// Starts a server with `handler`; null, with a test failure, if it cannot start.
std::unique_ptr<EcpServer> StartServer(EcpServer::Handler handler,
                                       EcpConfig config = LoopbackConfig());

// Answers "echo: LINE" at once, on the server's thread.
EcpServer::Handler EchoHandler();

// Answers each command "later: LINE" from its own thread, in the order taken.
// While held it keeps the replies back.
class ReplyWorker {
  public:
    ReplyWorker();
    // Stops the thread; replies still kept are dropped.
    ~ReplyWorker();

    EcpServer::Handler Handler();
    void Hold();
    void Release();
    // Waits until `count` commands have arrived in all; false after a generous timeout.
    bool WaitForCommands(size_t count);
    // Waits until `count` replies have been given in all; false after a generous timeout.
    bool WaitForAnswers(size_t count);
    // Commands arrived so far.
    size_t Arrived();

  private:
    void Run();

    std::mutex d_mutex;
    std::condition_variable d_changed;
    std::deque<std::pair<std::string, EcpServer::Reply>> d_waiting;
    size_t d_arrived = 0;
    size_t d_answered = 0;
    bool d_held = false;
    bool d_stopping = false;
    std::thread d_thread;  // last: starts once the rest is ready
};

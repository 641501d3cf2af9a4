#pragma once
// A scripted HTTP server for the HTTP stream's tests: 127.0.0.1 on a free
// port, one thread per connection, one answer per connection (each answer
// says "Connection: close"). Stopping it ends every connection at once.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// One scripted answer. Unknown paths get a 404.
struct HttpAnswer {
    std::string head;            // status line and header lines, each ending "\r\n"
    std::string body;            // sent with the head, in one write
    uint64_t pattern_bytes = 0;  // then this many bytes of PatternByte, in blocking writes
    bool stall = false;          // after the body: keep the connection open, silent, until stopped
    bool silent = false;         // read the request, never answer, until stopped
};

// The byte at `index` of a pattern answer.
char PatternByte(uint64_t index);

class HttpTestServer {
  public:
    // Listens at once; a test failure when it cannot.
    HttpTestServer();
    // Ends every connection and joins the threads.
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    // Answers requests for `path` (as in the request line, "/song") with `answer`.
    void Serve(const std::string& path, HttpAnswer answer);
    // "http://127.0.0.1:PORT" followed by `path`.
    std::string Url(const std::string& path) const;
    int port() const { return d_port; }

    // Connections accepted so far.
    size_t Connections();
    // Requests received for `path` so far.
    size_t Requests(const std::string& path);
    // The head of the last request received, "" before any.
    std::string LastRequestHead();
    // Pattern bytes written so far, all answers together.
    uint64_t PatternBytesSent();
    // Waits until `count` pattern bytes were written; false when `timeout` passes first.
    bool WaitForPatternBytes(uint64_t count, std::chrono::milliseconds timeout);

  private:
    void Accept();
    void Answer(int connection);
    // Sends all of `data`; false when the connection broke or the server stops.
    bool Send(int connection, const char* data, size_t size);

    int d_listener = -1;
    int d_wake = -1;  // an eventfd that ends the accept loop
    int d_port = 0;
    std::mutex d_mutex;
    std::condition_variable d_changed;
    std::map<std::string, HttpAnswer> d_answers;
    std::map<std::string, size_t> d_requests;
    std::string d_last_head;
    std::vector<int> d_connections;  // open sockets, to shut down when stopping
    std::vector<std::thread> d_answerers;
    size_t d_accepted = 0;
    uint64_t d_pattern_sent = 0;
    bool d_stopping = false;
    std::thread d_acceptor;  // last: starts once the rest is ready
};

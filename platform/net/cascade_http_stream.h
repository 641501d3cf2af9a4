#pragma once
// A stream over an HTTP or HTTPS address, read as it arrives (internet radio,
// a song on a web server, a playlist fetched over HTTP). Built on libcurl on a
// transfer thread of its own; Read waits for data and can be interrupted.
// Only http and https are followed, redirects included.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/core/cascade_stream.h"

class CascadeHTTPStream : public CascadeStream {
  public:
    // Limits of one transfer; the defaults suit internet radio.
    struct Limits {
        long connect_timeout_ms = 10000;  // to connect and get the answer's header
        long stall_timeout_ms = 15000;    // with no byte received while reading
        long max_redirects = 5;
        uint64_t max_bytes = 0;     // a longer answer ends there; 0: no limit
        long total_timeout_ms = 0;  // the whole transfer, answer and body; 0: no limit
    };

    CascadeHTTPStream();
    explicit CascadeHTTPStream(const Limits& limits);
    // Close()s the stream.
    ~CascadeHTTPStream() override;
    CascadeHTTPStream(const CascadeHTTPStream&) = delete;
    CascadeHTTPStream& operator=(const CascadeHTTPStream&) = delete;

    // Starts the transfer of `url` and waits until the answer's header came
    // (or the connect timeout passed). True for a 2xx answer over http or
    // https; false (with a message on standard output naming the address and
    // the reason) for any other scheme, a failed connection, a timeout, an
    // error status, a redirect to another scheme or beyond the limit.
    bool Open(const char* url);
    // Waits for data; returns the count read, short when less has arrived, 0
    // at the end of the answer, on an error, after the stall timeout, after
    // Interrupt or when not open.
    size_t Read(void* buffer, size_t size) override;
    // Only to the current position (forward seeks within the data already
    // received are read and dropped); false otherwise.
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override;
    // The length the server announced (Content-Length); 0 when unknown.
    uint64_t GetLength() const override;
    // Makes a waiting Read, and every later one, return 0 at once. Any thread.
    void Interrupt() override;
    // Ends the transfer and joins its thread.
    void Close();
    // The answer's Content-Type, "" when none or not open.
    const char* GetContentType() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d_impl;
};

#pragma once
// Inside CascadeHTTPStream: the state shared by the reading thread and the
// transfer thread, and the transfer thread's curl handles.
//
// The transfer thread runs libcurl's multi interface and waits in
// curl_multi_poll, which curl_multi_wakeup ends from any thread. Received data
// goes into a buffer of bounded size; when a chunk does not fit, the write
// callback pauses the transfer and the thread waits on `room` until Read has
// taken enough (or the stream stops), then resumes. Read and Open wait on
// `arrived`. Nothing polls.

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/core/byte_ring.h"
#include "platform/core/cascade_mutex.h"
#include "platform/net/cascade_http_stream.h"
#include "platform/net/curl_functions.h"

struct CascadeHTTPStream::Impl {
    using Clock = std::chrono::steady_clock;

    // Received data waits here for Read; a chunk that does not fit pauses the
    // transfer (one larger chunk is taken into an empty buffer).
    static constexpr size_t BUFFER_BYTES = 256 * 1024;

    explicit Impl(const Limits& limits);
    ~Impl();

    // Resets the shared state, sets up the easy handle for `url` and starts the
    // transfer thread. False, with `reason` set, when curl cannot be set up.
    bool StartTransfer(const char* url, std::string& reason) EXCLUDES(mutex);
    // Waits until the final answer's header came, the transfer ended, the
    // connect timeout passed or Interrupt. True for a 2xx answer; otherwise
    // false with `reason` set.
    bool WaitForAnswer(std::string& reason) EXCLUDES(mutex);
    // Makes the transfer thread end and joins it; the shared state stays for
    // the reader (data still buffered, the end) until the next start.
    void StopTransfer() EXCLUDES(mutex);

    // Ends the transfer and drops what the reader had of it: data, position,
    // length, content type. An Interrupt still holds.
    void ForgetStream() EXCLUDES(mutex);
    // Wakes Open, Read and the transfer thread, which ends the transfer. Any thread.
    void Interrupt() EXCLUDES(mutex);

    // What the transfer thread does next.
    enum class Step {
        POLL,    // wait in curl_multi_poll for at most the time NextStep gives
        RESUME,  // wait for room, then resume the paused transfer
        END,     // stopped, interrupted, failed or stalled
    };
    // The transfer thread.
    void RunTransfer() EXCLUDES(mutex);
    // Decides the next step; sets `failure` when the answer stalled.
    Step NextStep(int& timeout_ms) EXCLUDES(mutex);
    // Waits while the buffer has no room for the chunk curl holds; true when
    // the transfer is to resume, false when it is to stop.
    bool WaitForRoom() EXCLUDES(mutex);
    // curl's callbacks, on the transfer thread; `impl` is this.
    static size_t HeaderCallback(char* line, size_t size, size_t count, void* impl);
    static size_t BodyCallback(char* data, size_t size, size_t count, void* impl);
    // Notes the end of the final answer's header (2xx accepted, any other
    // status refused); returns `size`, or 0 to end the transfer.
    size_t OnHeaderLine(const char* line, size_t size) EXCLUDES(mutex);
    // Buffers body bytes up to max_bytes; pauses the transfer when they do not fit.
    size_t OnBody(const char* data, size_t size) EXCLUDES(mutex);
    // Keeps the first reason the transfer failed.
    void Fail(const std::string& reason) EXCLUDES(mutex);
    // Records how the transfer ended and wakes the reader.
    void FinishTransfer(CURLcode code) EXCLUDES(mutex);
    bool ShouldStop() REQUIRES(mutex) { return stop || interrupted; }

    const Limits limits;
    const CurlFunctions* const curl;  // null when libcurl cannot be loaded
    CURLM* multi = nullptr;           // for the stream's lifetime; null when curl failed
    CURL* easy = nullptr;
    char curl_error[CURL_ERROR_SIZE] = {};  // written by curl on the transfer thread
    std::thread transfer_thread;

    CascadeMutex mutex;
    std::condition_variable_any arrived;         // header, data, end or interrupt
    std::condition_variable_any room;            // Read took data, or stop
    bool header_done GUARDED_BY(mutex) = false;  // the final answer's header came
    long status GUARDED_BY(mutex) = 0;
    curl_off_t announced_length GUARDED_BY(mutex) = -1;  // -1: not announced
    std::string content_type GUARDED_BY(mutex);
    ByteRing buffer GUARDED_BY(mutex);
    // The size of the chunk curl holds while the transfer is paused; 0 while it runs.
    size_t held_chunk GUARDED_BY(mutex) = 0;
    bool finished GUARDED_BY(mutex) = false;  // the transfer thread has ended: no more data
    std::string failure GUARDED_BY(mutex);    // why the transfer failed; "" for a normal end
    bool stop GUARDED_BY(mutex) = false;      // Close, Open giving up, or a new Open
    bool interrupted GUARDED_BY(mutex) = false;
    Clock::time_point last_arrival GUARDED_BY(mutex);  // of the header or the last byte

    // The transfer thread's own while it runs (set before it starts).
    std::string shown_url;            // the address without user name and password
    uint64_t received = 0;            // body bytes taken, for max_bytes
    bool response_redirects = false;  // the answer being read has a Location header
    bool limit_reached = false;       // max_bytes ended the answer

    // The reading thread's own.
    bool open = false;
    uint64_t position = 0;
    uint64_t length = 0;
    std::string open_content_type;
};

// The transfer thread of CascadeHTTPStream and the curl callbacks it runs.

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "diag/log.h"
#include "platform/net/cascade_http_stream_impl.h"

namespace {

// The line that ends a header block: "\r\n" (or a bare "\n").
bool IsBlankLine(const char* line, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (line[i] != '\r' && line[i] != '\n') return false;
    }
    return true;
}

bool IsSuccess(long status) {
    return status >= 200 && status < 300;
}

// A wait for curl_multi_poll, which takes an int.
int PollMs(long ms) {
    return static_cast<int>(std::clamp<long>(ms, 1, INT_MAX));
}

}  // namespace

CascadeHTTPStream::Impl::Impl(const Limits& limits) : limits(limits), curl(curl_functions()) {
    if (!curl) return;
    multi = curl->curl_multi_init();
    easy = curl->curl_easy_init();
}

CascadeHTTPStream::Impl::~Impl() {
    StopTransfer();
    if (easy) curl->curl_easy_cleanup(easy);
    if (multi) curl->curl_multi_cleanup(multi);
}

bool CascadeHTTPStream::Impl::StartTransfer(const char* url, std::string& reason) {
    if (!multi || !easy) {
        reason = "libcurl could not be set up";
        return false;
    }
    {
        CascadeLock lock(mutex);
        header_done = false;
        status = 0;
        announced_length = -1;
        content_type.clear();
        buffer.Release();
        held_chunk = 0;
        finished = false;
        failure.clear();
        stop = false;
    }
    received = 0;
    response_redirects = false;
    limit_reached = false;
    curl_error[0] = '\0';

    curl->curl_easy_reset(easy);
    CURLcode code = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (code == CURLE_OK) code = curl->curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_URL, url);
    // Neither the address nor a redirect may lead to file:, ftp: or any other scheme.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, limits.max_redirects);
    set(CURLOPT_CONNECTTIMEOUT_MS, limits.connect_timeout_ms);
    set(CURLOPT_TIMEOUT_MS, limits.total_timeout_ms);
    set(CURLOPT_NOSIGNAL, 1L);
    // Close must not wait for a name lookup still running.
    set(CURLOPT_QUICK_EXIT, 1L);
    set(CURLOPT_USERAGENT, "Lirava");
    set(CURLOPT_ERRORBUFFER, curl_error);
    set(CURLOPT_HEADERFUNCTION, &Impl::HeaderCallback);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &Impl::BodyCallback);
    set(CURLOPT_WRITEDATA, this);
    if (code != CURLE_OK) {
        reason = curl->curl_easy_strerror(code);
        return false;
    }
    CURLMcode added = curl->curl_multi_add_handle(multi, easy);
    if (added != CURLM_OK) {
        reason = curl->curl_multi_strerror(added);
        return false;
    }
    try {
        transfer_thread = std::thread([this] { RunTransfer(); });
    } catch (const std::system_error& error) {
        curl->curl_multi_remove_handle(multi, easy);
        reason = std::string("cannot start the transfer thread: ") + error.what();
        return false;
    }
    return true;
}

bool CascadeHTTPStream::Impl::WaitForAnswer(std::string& reason) {
    Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(limits.connect_timeout_ms);
    CascadeLock lock(mutex);
    while (!header_done && !finished && !interrupted) {
        if (arrived.wait_until(mutex, deadline) == std::cv_status::timeout) break;
    }
    if (interrupted) {
        reason = "interrupted";
        return false;
    }
    if (header_done && IsSuccess(status)) return true;
    if (!failure.empty()) {
        reason = failure;
    } else {
        reason = "no answer within " + std::to_string(limits.connect_timeout_ms) + " ms";
    }
    return false;
}

void CascadeHTTPStream::Impl::StopTransfer() {
    if (!transfer_thread.joinable()) return;
    {
        CascadeLock lock(mutex);
        stop = true;
    }
    room.notify_all();
    curl->curl_multi_wakeup(multi);
    transfer_thread.join();
}

void CascadeHTTPStream::Impl::Interrupt() {
    {
        CascadeLock lock(mutex);
        interrupted = true;
    }
    arrived.notify_all();
    room.notify_all();
    if (multi) curl->curl_multi_wakeup(multi);
}

void CascadeHTTPStream::Impl::RunTransfer() {
    CURLcode code = CURLE_OK;
    for (;;) {
        int timeout_ms = 0;
        Step step = NextStep(timeout_ms);
        if (step == Step::END) break;
        if (step == Step::RESUME) {
            if (!WaitForRoom()) break;
            // Hands over the held chunk at once; an error there (the size
            // limit reached, say) comes back as the transfer's result.
            curl->curl_easy_pause(easy, CURLPAUSE_CONT);
        }
        int running = 0;
        CURLMcode performed = curl->curl_multi_perform(multi, &running);
        if (performed != CURLM_OK) {
            Fail(curl->curl_multi_strerror(performed));
            break;
        }
        int queued = 0;
        CURLMsg* message = curl->curl_multi_info_read(multi, &queued);
        if (message && message->msg == CURLMSG_DONE) {
            code = message->data.result;
            break;
        }
        // A paused transfer has no socket to wait on: it waits for room instead.
        if (NextStep(timeout_ms) != Step::POLL) continue;
        curl->curl_multi_poll(multi, nullptr, 0, timeout_ms, nullptr);
    }
    curl->curl_multi_remove_handle(multi, easy);
    FinishTransfer(code);
}

CascadeHTTPStream::Impl::Step CascadeHTTPStream::Impl::NextStep(int& timeout_ms) {
    CascadeLock lock(mutex);
    if (ShouldStop() || !failure.empty()) return Step::END;
    if (held_chunk != 0) return Step::RESUME;
    if (!header_done) {
        // Open waits no longer than this for the header and stops the transfer after.
        timeout_ms = PollMs(limits.connect_timeout_ms);
        return Step::POLL;
    }
    auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last_arrival);
    if (quiet.count() >= limits.stall_timeout_ms) {
        failure = "no data for " + std::to_string(limits.stall_timeout_ms) + " ms";
        return Step::END;
    }
    timeout_ms = PollMs(limits.stall_timeout_ms - quiet.count());
    return Step::POLL;
}

bool CascadeHTTPStream::Impl::WaitForRoom() {
    CascadeLock lock(mutex);
    while (!ShouldStop() && !buffer.empty() && buffer.size() + held_chunk > BUFFER_BYTES) {
        room.wait(mutex);
    }
    if (ShouldStop()) return false;
    held_chunk = 0;
    // The time spent waiting for the reader is no stall of the server's.
    last_arrival = Clock::now();
    return true;
}

size_t CascadeHTTPStream::Impl::HeaderCallback(char* line, size_t size, size_t count, void* impl) {
    return static_cast<Impl*>(impl)->OnHeaderLine(line, size * count);
}

size_t CascadeHTTPStream::Impl::BodyCallback(char* data, size_t size, size_t count, void* impl) {
    return static_cast<Impl*>(impl)->OnBody(data, size * count);
}

size_t CascadeHTTPStream::Impl::OnHeaderLine(const char* line, size_t size) {
    // curl passes the header of every answer on the way (interim 1xx answers,
    // the redirects it follows) and the trailers after a chunked body.
    if (size >= 5 && strncmp(line, "HTTP/", 5) == 0) {
        response_redirects = false;
        return size;
    }
    if (size >= 9 && strncasecmp(line, "location:", 9) == 0) {
        response_redirects = true;
        return size;
    }
    if (!IsBlankLine(line, size)) return size;

    long code = 0;
    curl->curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
    if (code < 200) return size;
    // curl follows this one (or fails when it may not).
    if (code >= 300 && code < 400 && response_redirects) return size;
    curl_off_t length = -1;
    curl->curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    const char* type = nullptr;
    curl->curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type);
    {
        CascadeLock lock(mutex);
        if (header_done) return size;  // the end of the trailers
        header_done = true;
        status = code;
        announced_length = length;
        content_type = type ? type : "";
        last_arrival = Clock::now();
        if (!IsSuccess(code)) failure = "HTTP status " + std::to_string(code);
    }
    arrived.notify_all();
    return IsSuccess(code) ? size : 0;  // 0 ends a refused answer here
}

size_t CascadeHTTPStream::Impl::OnBody(const char* data, size_t size) {
    size_t taken = size;
    if (limits.max_bytes != 0 && taken > limits.max_bytes - received) {
        taken = static_cast<size_t>(limits.max_bytes - received);
    }
    {
        CascadeLock lock(mutex);
        if (ShouldStop()) return 0;
        if (!buffer.empty() && buffer.size() + taken > BUFFER_BYTES) {
            held_chunk = taken;
            return CURL_WRITEFUNC_PAUSE;
        }
        buffer.Write(data, taken);
        last_arrival = Clock::now();
    }
    arrived.notify_all();
    received += taken;
    if (limits.max_bytes != 0 && received == limits.max_bytes) {
        limit_reached = true;
        return 0;  // ends the transfer; the answer is complete as far as it may go
    }
    return size;
}

void CascadeHTTPStream::Impl::Fail(const std::string& reason) {
    CascadeLock lock(mutex);
    if (failure.empty()) failure = reason;
}

void CascadeHTTPStream::Impl::FinishTransfer(CURLcode code) {
    std::string broken;  // a failure after the answer was accepted, to report here
    {
        CascadeLock lock(mutex);
        if (failure.empty() && !limit_reached && !ShouldStop()) {
            if (code != CURLE_OK) {
                failure = curl_error[0] ? curl_error : curl->curl_easy_strerror(code);
            } else if (!header_done) {
                // A 3xx answer curl did not follow (304, or one without a Location).
                long last_status = 0;
                curl->curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &last_status);
                failure = "HTTP status " + std::to_string(last_status);
            }
        }
        if (header_done && IsSuccess(status) && !ShouldStop()) broken = failure;
    }
    // Reported before the reader learns of the end, so the message comes first.
    if (!broken.empty()) {
        LIRAVA_LOG(net_domain, LOG_ALWAYS, "CascadeHTTPStream: transfer of %s ended: %s\n",
                   shown_url.c_str(), broken.c_str());
    }
    {
        CascadeLock lock(mutex);
        finished = true;
    }
    arrived.notify_all();
}

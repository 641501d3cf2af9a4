/*
 * Drives one HTTP transfer from the reader's side: Open starts the transfer thread and waits for
 * the answer, Read and Seek drain the buffer that thread fills, and Close joins it. Position,
 * length and content type belong to the reading thread and need no lock; the buffer and the
 * interrupted flag are shared under the mutex. After an Interrupt, Open and Read keep failing
 * until Close clears it.
 */
#include "platform/net/cascade_http_stream.h"

#include <cstdio>

#include "diag/log.h"
#include "platform/net/cascade_http_stream_impl.h"
#include "platform/net/cascade_http_stream_url.h"

// Joins the transfer thread first, so nothing can write into the buffer once it is released.
void CascadeHTTPStream::Impl::ForgetStream() {
    StopTransfer();
    open = false;
    position = 0;
    length = 0;
    open_content_type.clear();
    CascadeLock lock(mutex);
    buffer.Release();
}

CascadeHTTPStream::CascadeHTTPStream() : CascadeHTTPStream(Limits()) {}

CascadeHTTPStream::CascadeHTTPStream(const Limits& limits)
    : d_impl(std::make_unique<Impl>(limits)) {}

CascadeHTTPStream::~CascadeHTTPStream() {
    Close();
}

bool CascadeHTTPStream::Open(const char* url) {
    Impl& d = *d_impl;
    // A stream opened again starts over, but an Interrupt still holds.
    d.ForgetStream();
    if (!url) {
        LIRAVA_LOG(net_domain, LOG_ALWAYS, "CascadeHTTPStream: cannot open a null address\n");
        return false;
    }
    // Set while no transfer thread runs, since that thread reads it without the lock.
    d.shown_url = AddressWithoutUserinfo(url);
    std::string reason;
    if (!IsHttpAddress(url)) {
        reason = "only http and https addresses are read";
    } else if (d.StartTransfer(url, reason) && d.WaitForAnswer(reason)) {
        CascadeLock lock(d.mutex);
        d.open = true;
        if (d.announced_length >= 0) {
            d.length = static_cast<uint64_t>(d.announced_length);
            // The stream ends at max_bytes, so it is no longer than that.
            if (d.limits.max_bytes != 0 && d.length > d.limits.max_bytes) {
                d.length = d.limits.max_bytes;
            }
        }
        // The reader's own copy, so GetContentType can hand out a pointer without the lock.
        d.open_content_type = d.content_type;
        return true;
    }
    d.ForgetStream();
    LIRAVA_LOG(net_domain, LOG_ALWAYS, "CascadeHTTPStream: cannot open %s: %s\n",
               d.shown_url.c_str(), reason.c_str());
    return false;
}

size_t CascadeHTTPStream::Read(void* buffer, size_t size) {
    Impl& d = *d_impl;
    if (!d.open || !buffer || size == 0) return 0;
    size_t count = 0;
    {
        CascadeLock lock(d.mutex);
        while (!d.interrupted && d.buffer.empty() && !d.finished) d.arrived.wait(d.mutex);
        // An interrupt wins over data still buffered; a finished transfer does not, so the rest is
        // read before 0 marks the end.
        if (d.interrupted) return 0;
        count = d.buffer.Read(buffer, size);
    }
    d.room.notify_all();
    d.position += count;
    return count;
}

bool CascadeHTTPStream::Seek(uint64_t position) {
    Impl& d = *d_impl;
    if (!d.open || position < d.position) return false;
    if (position == d.position) return true;
    uint64_t skipped = position - d.position;
    {
        CascadeLock lock(d.mutex);
        // At position 100 with 50 bytes buffered, Seek(130) drops 30 bytes, while Seek(151) fails
        // and drops nothing.
        if (d.interrupted || skipped > d.buffer.size()) return false;
        d.buffer.Drop(static_cast<size_t>(skipped));
    }
    d.room.notify_all();
    d.position = position;
    return true;
}

uint64_t CascadeHTTPStream::GetPosition() const {
    return d_impl->position;
}

uint64_t CascadeHTTPStream::GetLength() const {
    return d_impl->length;
}

void CascadeHTTPStream::Interrupt() {
    d_impl->Interrupt();
}

void CascadeHTTPStream::Close() {
    Impl& d = *d_impl;
    d.ForgetStream();
    CascadeLock lock(d.mutex);
    d.interrupted = false;
}

const char* CascadeHTTPStream::GetContentType() const {
    return d_impl->open_content_type.c_str();
}

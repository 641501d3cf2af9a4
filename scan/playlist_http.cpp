// Fetching a PLS playlist over HTTP (internet radio) and importing its
// entries. The fetch is bounded in size and time, and a stop request ends it.

#include <cstdio>
#include <memory>

#include "diag/debug.h"
#include "scan/playlist_lines.h"
#include "scan/pls_entries.h"
#include "scan/scan.h"

namespace {

// Watches the stream for the host's stop request for as long as it lives.
class AbortWatch {
  public:
    AbortWatch(LiravaScanHost* host, CascadeStream* stream) : d_host(host), d_stream(stream) {
        d_host->watch_for_abort(d_stream);
    }
    ~AbortWatch() { d_host->unwatch_for_abort(d_stream); }
    AbortWatch(const AbortWatch&) = delete;
    AbortWatch& operator=(const AbortWatch&) = delete;

  private:
    LiravaScanHost* d_host;
    CascadeStream* d_stream;
};

}  // namespace

void LiravaScan::add_pls_http(char* url, const CascadeHTTPStream::Limits& limits) {
    CascadeHTTPStream stream(limits);
    AbortWatch watch(d_host, &stream);
    if (d_host->scan_aborted() || !stream.Open(url)) {
        printf("add_pls_http: Failed to open url %s\n", url);
        return;
    }
    std::unique_ptr<char[]> line(new (std::nothrow) char[PLAYLIST_LINE_BUFFER]);
    if (!line) {
        printf("Failed to allocate memory for line buffer\n");
        return;
    }
    LIRAVA_LOG(6, "Start readding playlist entries from HTTP stream\n");
    // Its entries are the once queue's: the playlist has no name.
    char empty_dir[] = "";
    PlsEntries entries;
    PlsEntries::Entry done;
    auto hand_over = [&] {
        LIRAVA_LOG(6, "Adding web based URL %s\n", done.file.c_str());
        add_pls_file(empty_dir, nullptr, done.file.data(),
                     done.has_title ? done.title.data() : nullptr, done.length);
    };
    while (cs_getline(&stream, line.get(), PLAYLIST_LINE_BUFFER) >= 0) {
        if (d_host->scan_aborted()) return;
        LIRAVA_LOG(6, "Processing %s\n", line.get());
        if (entries.take(line.get(), &done)) hand_over();
    }
    if (d_host->scan_aborted()) return;
    if (entries.finish(&done)) hand_over();
}

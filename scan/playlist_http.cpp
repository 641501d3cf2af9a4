// Fetching a PLS playlist over HTTP (internet radio) and importing its
// entries. The fetch is bounded in size and time, and a stop request ends it.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "diag/log.h"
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
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "add_pls_http: Failed to open url %s\n", url);
        return;
    }
    std::unique_ptr<char[]> line(new (std::nothrow) char[PLAYLIST_LINE_BUFFER]);
    if (!line) {
        LIRAVA_LOG(playlist_domain, LOG_ALWAYS, "Failed to allocate memory for line buffer\n");
        return;
    }
    LIRAVA_LOG(playlist_domain, 6, "Start readding playlist entries from HTTP stream\n");
    // Its entries are the once queue's: the playlist has no name.
    char empty_dir[] = "";
    PlsEntries entries;
    PlsEntries::Entry done;
    auto hand_over = [&] {
        LIRAVA_LOG(playlist_domain, 6, "Adding web based URL %s\n", done.file.c_str());
        add_pls_file(empty_dir, nullptr, done.file.data(),
                     done.has_title ? done.title.data() : nullptr, done.length);
    };
    auto take = [&](const char* text) {
        LIRAVA_LOG(playlist_domain, 6, "Processing %s\n", text);
        if (entries.take(text, &done)) hand_over();
    };
    // A line longer than the buffer comes in pieces; they wait here for the
    // newline, since the size limit may cut the line before it.
    std::vector<std::string> pieces;
    bool ended = false;
    while (cs_getline(&stream, line.get(), PLAYLIST_LINE_BUFFER, &ended) >= 0) {
        if (d_host->scan_aborted()) return;
        pieces.emplace_back(line.get());
        if (!ended) continue;
        for (const std::string& piece : pieces) take(piece.c_str());
        pieces.clear();
    }
    if (d_host->scan_aborted()) return;
    if (!pieces.empty()) {
        // An answer that stops at the size limit was cut there (or is exactly
        // that long, which cannot be told apart): its last line is half an
        // address at best. A shorter answer may end without a newline.
        if (limits.max_bytes != 0 && stream.GetPosition() >= limits.max_bytes) {
            LIRAVA_LOG(playlist_domain, 4,
                       "add_pls_http: last line cut at the size limit, dropped\n");
        } else {
            for (const std::string& piece : pieces) take(piece.c_str());
        }
    }
    if (entries.finish(&done)) hand_over();
}

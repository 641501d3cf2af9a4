// Feeds arbitrary bytes to the song database reader as a database file (held
// in a memory file, so no disk is touched), into a library with every menu,
// as a start with -n would read it.
//   ./fuzz/database_fuzz -max_total_time=600 CORPUS_DIR

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "diag/debug.h"
#include "library/library_text.h"
#include "library/queue_owner.h"
#include "scan/scan.h"

namespace {

// Menu types of a library with every menu, as the settings can enable them.
constexpr uint32_t MENU_TYPES[] = {
    MENU_ARTIST,       MENU_ALBUM,       MENU_GENRE,
    MENU_PLAYLIST,     MENU_YEAR,        MENU_ARTIST_ALBUM,
    MENU_GENRE_ARTIST, MENU_GENRE_ALBUM, MENU_GENRE_ARTIST_ALBUM,
    MENU_YEAR_ARTIST,  MENU_ALL_TRACKS,
};

// What the reader asks of its owner: a library that lives for one input.
class FuzzHost : public LiravaScanHost {
  public:
    FuzzHost() : d_library(d_queues.add("Music Library", QUEUE_REPEAT)) {
        for (uint32_t type : MENU_TYPES) d_library->add_menu_node("menu", type | NODE_CATEGORY);
    }
    LiravaQueue* library_queue() override { return d_library; }
    LiravaQueue* once_queue() override { return d_library; }
    const LiravaFileTypes& file_types() override { return d_types; }
    const char* file_format() override { return "%a/%A/%T-%t"; }
    char* database_path() override { return nullptr; }
    bool scan_aborted() override { return false; }
    void scan_started() override {}
    void scan_finished() override {}
    void rescan_begins() override {}

  private:
    LiravaQueueOwner d_queues;
    LiravaQueue* d_library;
    LiravaFileTypes d_types;
};

int g_file = -1;
std::string g_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every log line is formatted, so the formatting of file bytes is checked
    // too; the output itself goes.
    LiravaDebug::debug_flag = 10;
    if (!freopen("/dev/null", "w", stdout)) {
        perror("database_fuzz: cannot silence standard output");
        return 1;
    }
    g_file = memfd_create("database_fuzz", 0);
    if (g_file < 0) {
        perror("database_fuzz: cannot make the memory file");
        return 1;
    }
    g_path = "/proc/self/fd/" + std::to_string(g_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (ftruncate(g_file, 0) != 0 || pwrite(g_file, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    ScopedTextPool pool;
    FuzzHost host;
    LiravaScan scanner(&host, nullptr, 0, true, false, false, false);
    scanner.read_database(g_path.data(), host.library_queue());
    host.library_queue()->sort_songs();
    return 0;
}

// How much of the library survives one damaged byte in the song database.
// Builds a database of SONGS songs in the documented format, then damages
// every byte of it in turn (each of the eight single-bit flips, and the byte
// plus 2, as 9 turned into 11) and reads each damaged copy into a fresh
// library. Prints, for damage to a record's text lengths and for damage
// anywhere, how many of the records that were not themselves damaged were
// lost: the median, the mean and the worst case.
//
// Usage: db_damage_recovery [SONGS]   (default 50)

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "library/library_text.h"
#include "library/queue_owner.h"
#include "scan/scan.h"

namespace {

constexpr uint32_t VERSION = 0x306;
constexpr uint32_t IN_LIBRARY_MP3 = 0x1000000 | 3504;
constexpr size_t HEADER_BYTES = 8;
constexpr size_t FIXED_BYTES = 32;
constexpr size_t LENGTHS_AT = 12;
constexpr size_t LENGTHS_END = 26;

void put_le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string record(const std::vector<std::string>& texts, uint32_t track) {
    std::string fixed, block;
    put_le(fixed, IN_LIBRARY_MP3, 4);
    put_le(fixed, track, 4);
    put_le(fixed, 180000, 4);
    for (const std::string& text : texts) {
        put_le(fixed, text.empty() ? 0 : static_cast<uint32_t>(text.size() + 1), 2);
        if (!text.empty()) block += text + std::string(1, '\0');
    }
    put_le(fixed, 0, 2);
    block += std::string(2, '\0');
    int32_t sum = 0;
    for (char c : block) sum += static_cast<signed char>(c);
    put_le(fixed, static_cast<uint32_t>(sum), 4);
    return fixed + block;
}

// The reader's owner: one library for one read.
class Host : public LiravaScanHost {
  public:
    Host() : d_library(d_queues.add("Music Library", QUEUE_REPEAT)) {
        d_library->add_menu_node("Artist/Album", MENU_ARTIST_ALBUM | NODE_CATEGORY);
        d_library->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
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

std::string song_path(int number) {
    std::string n = std::to_string(number);
    return "/music/Artist " + n + "/Album " + n + "/Song " + n + ".mp3";
}

struct Summary {
    std::vector<int> lost;
    void print(const char* what) {
        if (lost.empty()) return;
        std::sort(lost.begin(), lost.end());
        double sum = 0;
        for (int n : lost) sum += n;
        printf("%-28s %6zu damaged copies: undamaged records lost median %d, mean %.2f, max %d\n",
               what, lost.size(), lost[lost.size() / 2], sum / lost.size(), lost.back());
    }
};

}  // namespace

int main(int argc, char** argv) {
    int songs = argc > 1 ? atoi(argv[1]) : 50;
    if (songs <= 0) return 2;
    std::string bytes;
    put_le(bytes, VERSION, 4);
    put_le(bytes, static_cast<uint32_t>(songs), 4);
    std::vector<size_t> starts;
    for (int i = 1; i <= songs; ++i) {
        starts.push_back(bytes.size());
        std::string n = std::to_string(i);
        bytes +=
            record({"Artist " + n, "Album " + n, "Song " + n, "Rock", "1999", song_path(i), ""},
                   static_cast<uint32_t>(i));
    }
    starts.push_back(bytes.size());

    // Read from a memory file, so no disk is touched (and no copy is kept).
    int fd = memfd_create("db_damage_recovery", 0);
    if (fd < 0) return 1;
    std::string path = "/proc/self/fd/" + std::to_string(fd);
    if (!freopen("/dev/null", "w", stdout)) return 1;
    FILE* report = fdopen(dup(2), "w");

    Summary lengths, anywhere;
    for (size_t offset = HEADER_BYTES; offset < bytes.size(); ++offset) {
        size_t hit = 0;
        while (starts[hit + 1] <= offset) ++hit;
        size_t within = offset - starts[hit];
        bool length_field = within >= LENGTHS_AT && within < LENGTHS_END;
        for (int change = 0; change < 9; ++change) {
            std::string damaged = bytes;
            unsigned char byte = static_cast<unsigned char>(damaged[offset]);
            damaged[offset] = static_cast<char>(change < 8 ? byte ^ (1 << change) : byte + 2);
            if (ftruncate(fd, 0) != 0 || pwrite(fd, damaged.data(), damaged.size(), 0) !=
                                             static_cast<ssize_t>(damaged.size()))
                return 1;
            ScopedTextPool pool;
            Host host;
            LiravaScan scanner(&host, nullptr, 0, true, false, false, false);
            scanner.read_database(path.data(), host.library_queue());
            std::set<std::string> filed;
            host.library_queue()->enumerate_records(
                [](_obj_info* info, void* paths) {
                    if (info->path && (info->flags & SONG_IN_LIBRARY))
                        static_cast<std::set<std::string>*>(paths)->insert(info->path.str());
                },
                &filed);
            int lost = 0;
            for (int i = 0; i < songs; ++i)
                if (static_cast<size_t>(i) != hit && !filed.count(song_path(i + 1))) ++lost;
            anywhere.lost.push_back(lost);
            if (length_field) lengths.lost.push_back(lost);
        }
    }
    stdout = report;
    printf("%d songs, %zu bytes; every byte after the header damaged 9 ways\n", songs,
           bytes.size());
    lengths.print("damage to a text length:");
    anywhere.print("damage anywhere:");
    return 0;
}

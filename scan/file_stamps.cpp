// The stamps file: the marker "LVSTAMP1", the number of entries (u32) and
// four zero bytes, then each entry as key u64, size i64 and modification time
// i64, little-endian, in ascending order of key.

#include "scan/file_stamps.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "diag/log.h"
#include "platform/core/atomic_file.h"
#include "platform/core/cascade_file.h"

namespace {

// Spelled out as single characters so the array has no terminating NUL: sizeof gives exactly the 8
// bytes that load compares and save copies.
constexpr char STAMPS_MARKER[8] = {'L', 'V', 'S', 'T', 'A', 'M', 'P', '1'};
constexpr size_t STAMPS_HEADER_SIZE = 16;
constexpr size_t STAMPS_ENTRY_SIZE = 24;
// More entries than any library holds: a larger count is not ours.
constexpr uint32_t STAMPS_MAX_ENTRIES = 64u << 20;

void put_le64(unsigned char* bytes, uint64_t value) {
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

uint64_t get_le64(const unsigned char* bytes) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; --i) value = (value << 8) | bytes[i];
    return value;
}

// The whole of the regular file at `path` when it holds at most `limit`
// bytes; false otherwise (a missing file, anything but a regular file, a
// failed read).
bool read_whole(const std::string& path, size_t limit, std::vector<unsigned char>* bytes) {
    CascadeFileStream file;
    // The length is checked before the buffer is sized, so an oversized file is refused without
    // allocating memory for it.
    if (!file.Open(path.c_str()) || file.GetLength() > limit) return false;
    bytes->resize(static_cast<size_t>(file.GetLength()));
    return file.Read(bytes->data(), bytes->size()) == bytes->size();
}

}  // namespace

FileStamp file_stamp_of(const struct stat& info) {
    // Whole seconds and nanoseconds become one count: 2 s and 5 ns give 2000000005. Two writes
    // within the same second can thus still yield different stamps.
    return {static_cast<int64_t>(info.st_size),
            static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

namespace {
// Keys are stored in the stamps file, so another start value or multiplier would leave every saved
// entry unfindable.
constexpr uint64_t STAMP_KEY_START = 14695981039346656037ull;

// The key after the bytes of `text` (64-bit FNV-1a).
uint64_t stamp_key_more(uint64_t hash, std::string_view text) {
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    return hash;
}
}  // namespace

uint64_t file_stamp_key(std::string_view path) {
    return stamp_key_more(STAMP_KEY_START, path);
}

// Hashing the folder and then the name gives the same key as hashing both joined in one string, so
// this agrees with the overload above when that string is the full path. A null name adds nothing
// to the hash.
uint64_t file_stamp_key(const SongPath& path) {
    return stamp_key_more(stamp_key_more(STAMP_KEY_START, path.folder()),
                          path.name() ? path.name() : "");
}

// The object is emptied first, so every failure leaves it with no entries and nothing to save.
bool FileStamps::load(const std::string& path) {
    d_sorted.clear();
    d_overlay.clear();
    d_changed = false;
    std::vector<unsigned char> bytes;
    if (!read_whole(path, STAMPS_HEADER_SIZE + size_t{STAMPS_MAX_ENTRIES} * STAMPS_ENTRY_SIZE,
                    &bytes))
        return false;
    // The size test comes first: it keeps the comparison and the count bytes read below inside the
    // buffer.
    if (bytes.size() < STAMPS_HEADER_SIZE ||
        memcmp(bytes.data(), STAMPS_MARKER, sizeof(STAMPS_MARKER)) != 0) {
        LIRAVA_LOG(scan_domain, 2, "%s holds no file stamps; they are made anew\n", path.c_str());
        return false;
    }
    uint32_t count = 0;
    for (int i = 3; i >= 0; --i) count = (count << 8) | bytes[8 + i];
    // The size must match exactly: a count of 2 needs 16 + 2 * 24 = 64 bytes. This also keeps the
    // entry loop within the buffer.
    if (bytes.size() != STAMPS_HEADER_SIZE + size_t{count} * STAMPS_ENTRY_SIZE) {
        LIRAVA_LOG(scan_domain, 2, "%s is cut or damaged; the file stamps are made anew\n",
                   path.c_str());
        return false;
    }
    d_sorted.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* at = bytes.data() + STAMPS_HEADER_SIZE + i * STAMPS_ENTRY_SIZE;
        Entry entry{
            get_le64(at),
            {static_cast<int64_t>(get_le64(at + 8)), static_cast<int64_t>(get_le64(at + 16))}};
        // Keys must strictly ascend, so a repeated key is refused too. The search in find and the
        // pass in merge depend on this order.
        if (!d_sorted.empty() && d_sorted.back().key >= entry.key) {
            LIRAVA_LOG(scan_domain, 2, "%s is out of order; the file stamps are made anew\n",
                       path.c_str());
            d_sorted.clear();
            return false;
        }
        d_sorted.push_back(entry);
    }
    return true;
}

bool FileStamps::save(const std::string& path) {
    // Only d_sorted is written, so pending changes must be folded in first; this also drops the
    // removal marks.
    merge();
    AtomicFileWriter writer;
    if (!writer.Open(path, true)) return false;
    unsigned char header[STAMPS_HEADER_SIZE] = {};
    memcpy(header, STAMPS_MARKER, sizeof(STAMPS_MARKER));
    const auto count = static_cast<uint32_t>(d_sorted.size());
    for (int i = 0; i < 4; ++i) header[8 + i] = static_cast<unsigned char>(count >> (8 * i));
    bool written = fwrite(header, sizeof(header), 1, writer.File()) == 1;
    for (const Entry& entry : d_sorted) {
        unsigned char bytes[STAMPS_ENTRY_SIZE];
        put_le64(bytes, entry.key);
        put_le64(bytes + 8, static_cast<uint64_t>(entry.stamp.size));
        put_le64(bytes + 16, static_cast<uint64_t>(entry.stamp.mtime_ns));
        if (!written) break;
        written = fwrite(bytes, sizeof(bytes), 1, writer.File()) == 1;
    }
    // d_changed is cleared only after the commit, so a failed save still counts as unsaved.
    if (!written || !writer.Commit()) return false;
    d_changed = false;
    return true;
}

// The overlay is asked first because it overrides d_sorted; a negative size there means the key
// was removed. The result points into this object's own storage, so don't keep it across load,
// save, assign or merge.
const FileStamp* FileStamps::find(uint64_t key) const {
    auto overlaid = d_overlay.find(key);
    if (overlaid != d_overlay.end()) return overlaid->second.size < 0 ? nullptr : &overlaid->second;
    const size_t count = d_sorted.size();
    if (count == 0) return nullptr;
    // Keys are hashes, spread evenly: an entry lies near its key's share of
    // the list. The window around that guess widens until it holds the key.
    const auto guess = static_cast<size_t>((static_cast<unsigned __int128>(key) * count) >> 64);
    // The guess is always below count: with 1000 entries, a key of 2^63 gives 500.
    size_t low = guess;
    size_t high = guess + 1;
    // Steps double (8, 16, 32...), so a poor guess costs few probes before the binary search.
    for (size_t step = 8; low > 0 && d_sorted[low].key > key; step *= 2)
        low = low > step ? low - step : 0;
    for (size_t step = 8; high < count && d_sorted[high - 1].key < key; step *= 2)
        high = std::min(count, high + step);
    auto found = std::lower_bound(d_sorted.begin() + static_cast<std::ptrdiff_t>(low),
                                  d_sorted.begin() + static_cast<std::ptrdiff_t>(high), key,
                                  [](const Entry& entry, uint64_t k) { return entry.key < k; });
    // The search may stop at the window's end, on an entry with another key or past the list, so
    // both are checked.
    return found != d_sorted.end() && found->key == key ? &found->stamp : nullptr;
}

void FileStamps::set(uint64_t key, FileStamp stamp) {
    const FileStamp* kept = find(key);
    if (kept && *kept == stamp) return;
    d_overlay[key] = stamp;
    d_changed = true;
}

void FileStamps::erase(uint64_t key) {
    if (!find(key)) return;
    // A mark of size -1 hides the entry in d_sorted without shifting the list; merge removes it
    // later, and a new set simply overwrites the mark.
    d_overlay[key] = FileStamp{-1, 0};
    d_changed = true;
}

void FileStamps::assign(std::vector<Entry> entries) {
    // The sort must be stable: equal keys keep their given order, which decides which one is last.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // Of equal keys the last one stays.
    std::vector<Entry> unique;
    unique.reserve(entries.size());
    for (const Entry& entry : entries) {
        if (!unique.empty() && unique.back().key == entry.key)
            unique.back() = entry;
        else
            unique.push_back(entry);
    }
    // Without this, old overlay entries would hide the new list, and the comparison would miss
    // pending changes.
    merge();
    bool same = unique.size() == d_sorted.size() &&
                std::equal(unique.begin(), unique.end(), d_sorted.begin(),
                           [](const Entry& a, const Entry& b) {
                               return a.key == b.key && a.stamp == b.stamp;
                           });
    d_sorted = std::move(unique);
    // Only ever raised here: an equal list may still contain changes not yet saved.
    if (!same) d_changed = true;
}

// Folds the overlay into d_sorted in one ordered pass. With keys 10, 20, 30 and an overlay that
// removes 20 and sets 25, the result is 10, 25, 30. d_changed stays as it is, since the contents
// are the same.
void FileStamps::merge() {
    if (d_overlay.empty()) return;
    std::vector<Entry> merged;
    merged.reserve(d_sorted.size() + d_overlay.size());
    std::vector<Entry> changes;
    changes.reserve(d_overlay.size());
    for (const auto& [key, stamp] : d_overlay) changes.push_back({key, stamp});
    std::sort(changes.begin(), changes.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    auto kept = d_sorted.begin();
    for (const Entry& change : changes) {
        while (kept != d_sorted.end() && kept->key < change.key) merged.push_back(*kept++);
        // The old entry is skipped whether the change replaces or removes it.
        if (kept != d_sorted.end() && kept->key == change.key) ++kept;
        if (change.stamp.size >= 0) merged.push_back(change);
    }
    merged.insert(merged.end(), kept, d_sorted.end());
    d_sorted = std::move(merged);
    d_overlay.clear();
}

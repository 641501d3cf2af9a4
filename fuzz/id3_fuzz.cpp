// Feeds arbitrary bytes to the built-in ID3 reader three ways: as an ID3v2
// frames buffer, as the ID3v1 block at their end, and as a whole file read by
// find_id3 (held in a memory file, so no disk is touched).

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/lirava.h"
#include "tags/id3_format.h"
#include "tags/id3_parse.h"

namespace {

// The string pool only grows, and making a fresh one (with the application
// object that holds it) for every input would cost more than the parse; it is
// renewed after this many inputs, so long runs stay within memory.
constexpr unsigned INPUTS_PER_POOL = 4096;

std::unique_ptr<LiravaApp> g_app;
unsigned g_inputs_in_pool = 0;
int g_file = -1;
std::string g_file_path;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Every log line is formatted, so the formatting of file bytes is checked
    // too; the output itself (a line per file without a full ID3v2 tag) goes.
    LiravaDebug::debug_flag = 10;
    if (!freopen("/dev/null", "w", stdout)) {
        perror("id3_fuzz: cannot silence standard output");
        return 1;
    }
    g_file = memfd_create("id3_fuzz", 0);
    if (g_file < 0) {
        perror("id3_fuzz: cannot make the memory file; find_id3 is not fuzzed");
        return 1;
    }
    g_file_path = "/proc/self/fd/" + std::to_string(g_file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!g_app || ++g_inputs_in_pool == INPUTS_PER_POOL) {
        g_app.reset();
        g_app = std::make_unique<LiravaApp>();
        g_inputs_in_pool = 0;
    }

    // Copies of exactly the input's size, so a read past the end is caught.
    std::vector<unsigned char> frames(data, data + size);
    _obj_info info{};
    LiravaID3::parse_v2_tag(frames.data(), &info, frames.size());

    if (size >= ID3V1_TAG_SIZE) {
        std::vector<unsigned char> block(data + size - ID3V1_TAG_SIZE, data + size);
        info = {};
        LiravaID3::parse_v1_tag(block.data(), &info);
    }

    if (ftruncate(g_file, 0) == 0 && pwrite(g_file, data, size, 0) == static_cast<ssize_t>(size)) {
        info = {};
        info.path = g_file_path.data();
        LiravaID3::find_id3(g_file_path.data(), &info);
    }
    return 0;
}

#pragma once
// The fuzzers that let the tag readers write embedded pictures send them to a
// directory of their own (TMPDIR, which the readers honour), not to the shared
// /tmp, and remove it when the run ends.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>

namespace fuzz_pictures {

inline char g_directory[] = "/tmp/lirava-fuzz-XXXXXX";

// Removes the picture files and their directory.
inline void remove_directory() {
    for (const char* name : {"albumart.png", "albumart.jpg"}) {
        std::string path = std::string(g_directory) + "/" + name;
        unlink(path.c_str());
    }
    rmdir(g_directory);
}

}  // namespace fuzz_pictures

// Makes the private directory and points TMPDIR at it; 0, or 1 with a message
// naming `fuzzer` when it cannot.
inline int use_private_picture_directory(const char* fuzzer) {
    if (!mkdtemp(fuzz_pictures::g_directory) ||
        setenv("TMPDIR", fuzz_pictures::g_directory, 1) != 0) {
        fprintf(stderr, "%s: cannot make the picture directory\n", fuzzer);
        return 1;
    }
    atexit(fuzz_pictures::remove_directory);
    return 0;
}

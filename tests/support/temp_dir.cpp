/*
 * Makes a uniquely named directory for a test, writes files into it and removes the whole tree in
 * the destructor.
 */
#include "tests/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

TempDir::TempDir() {
    // mkdtemp replaces the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/lirava-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    d_path = pattern;
}

TempDir::~TempDir() {
    // With an error code, remove_all reports a failure here instead of throwing from the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(d_path, ignored);
}

std::string TempDir::write_file(const std::string& relative, const std::string& bytes) const {
    std::string full = *this / relative;
    std::filesystem::create_directories(std::filesystem::path(full).parent_path());
    std::ofstream out(full, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return full;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

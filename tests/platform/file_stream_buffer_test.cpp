// The file stream reads through a buffer of its own. Whatever mix of seeks and
// reads a tag reader makes (small and large, forwards and backwards, at the
// head, the tail and past the end), the bytes, counts and positions must be
// those of the file itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/cascade_file.h"
#include "tests/support/temp_dir.h"

namespace {

class FileStreamBuffer : public testing::TestWithParam<size_t> {};

TEST_P(FileStreamBuffer, ReadsAndSeeksGiveTheFilesBytes) {
    const size_t size = GetParam();
    std::mt19937 random(static_cast<unsigned>(size));
    std::string contents(size, '\0');
    for (char& byte : contents) byte = static_cast<char>(random());
    TempDir dir;
    std::string path = dir.write_file("song.bin", contents);

    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(path.c_str()));
    ASSERT_EQ(stream.GetLength(), size);
    uint64_t position = 0;
    std::vector<unsigned char> buffer;
    const size_t read_sizes[] = {1, 4, 10, 128, 4096, 20000, 70000};
    for (int step = 0; step < 400; step++) {
        if (random() % 3 == 0) {
            // Anywhere, the tail often, and now and then past the end.
            uint64_t target = random() % 4 == 0 ? size - std::min<size_t>(size, random() % 200)
                                                : random() % (size + 50);
            bool inside = target <= size;
            ASSERT_EQ(stream.Seek(target), inside) << target;
            if (inside) position = target;
        } else {
            size_t wanted = read_sizes[random() % (sizeof(read_sizes) / sizeof(read_sizes[0]))];
            buffer.assign(wanted, 0);
            size_t expected = position >= size ? 0 : std::min<uint64_t>(wanted, size - position);
            ASSERT_EQ(stream.Read(buffer.data(), wanted), expected) << position;
            ASSERT_EQ(std::string(buffer.begin(), buffer.begin() + expected),
                      contents.substr(position, expected))
                << position;
            position += expected;
        }
        ASSERT_EQ(stream.GetPosition(), position);
    }
    // Reopening starts again at the beginning.
    ASSERT_TRUE(stream.Open(path.c_str()));
    EXPECT_EQ(stream.GetPosition(), 0u);
    char first = 0;
    ASSERT_EQ(stream.Read(&first, 1), size ? 1u : 0u);
    if (size) {
        EXPECT_EQ(first, contents[0]);
    }
}

// Empty, smaller than the buffer, about its size, and many times it.
INSTANTIATE_TEST_SUITE_P(Sizes, FileStreamBuffer,
                         testing::Values(0, 1, 300, 16383, 16384, 16385, 50000, 300000));

}  // namespace

// The playlist line readers, entry numbers and the grouping of PLS lines.

#include "scan/playlist_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "scan/pls_entries.h"

namespace {

// Every line the reader gives for `input`, read with a buffer of `size` bytes.
template <typename Reader>
std::vector<std::string> lines_of(const std::string& input, int size, Reader read) {
    std::vector<std::string> lines;
    std::vector<char> buffer(static_cast<size_t>(size > 0 ? size : 1));
    int length;
    while ((length = read(input, buffer.data(), size)) >= 0) {
        EXPECT_EQ(buffer[static_cast<size_t>(length)], '\0');
        lines.emplace_back(buffer.data(), static_cast<size_t>(length));
        if (lines.size() > input.size() + 1) break;  // a reader that never ends
    }
    return lines;
}

std::vector<std::string> file_lines(const std::string& input, int size) {
    FILE* file = fmemopen(const_cast<char*>(input.data()), input.size(), "r");
    if (input.empty()) file = fopen("/dev/null", "r");
    std::vector<std::string> lines = lines_of(
        input, size,
        [file](const std::string&, char* buffer, int n) { return getline(file, buffer, n); });
    fclose(file);
    return lines;
}

std::vector<std::string> stream_lines(const std::string& input, int size) {
    CascadeMemoryStream stream;
    stream.AttachMemory(reinterpret_cast<const uint8_t*>(input.data()), input.size());
    return lines_of(input, size, [&stream](const std::string&, char* buffer, int n) {
        return cs_getline(&stream, buffer, n);
    });
}

using Lines = std::vector<std::string>;

TEST(PlaylistLinesTest, BothReadersSplitLinesAlike) {
    struct Case {
        std::string input;
        int size;
        Lines file;    // getline: backslashes read as slashes
        Lines stream;  // cs_getline: backslashes kept
    } cases[] = {
        {"", 16, {}, {}},
        {"\n", 16, {""}, {""}},
        {"a.mp3\nb.mp3\n", 16, {"a.mp3", "b.mp3"}, {"a.mp3", "b.mp3"}},
        // The last line counts without a newline after it.
        {"a.mp3\nlast.mp3", 16, {"a.mp3", "last.mp3"}, {"a.mp3", "last.mp3"}},
        {"one\r\ntwo\r\n", 16, {"one", "two"}, {"one", "two"}},
        {"C:\\Music\\a.mp3\n", 32, {"C:/Music/a.mp3"}, {"C:\\Music\\a.mp3"}},
        // A line longer than the buffer is read as several.
        {"abcdefgh\n", 4, {"abc", "def", "gh"}, {"abc", "def", "gh"}},
        // A carriage return uses up a position.
        {"ab\rcd\n", 4, {"ab", "cd"}, {"ab", "cd"}},
        {"abc\rd\n", 4, {"abc", "d"}, {"abc", "d"}},
        // Too small a buffer reads nothing rather than empty lines for ever.
        {"abc\n", 1, {}, {}},
        {"abc\n", 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.input) + " size " + std::to_string(c.size));
        EXPECT_EQ(file_lines(c.input, c.size), c.file);
        EXPECT_EQ(stream_lines(c.input, c.size), c.stream);
    }
}

TEST(PlaylistLinesTest, LongLinesAndBinaryJunkEnd) {
    std::string junk;
    for (int i = 0; i < 70000; ++i) junk += static_cast<char>((i * 7919) & 0xff);
    std::string long_line(10000, 'x');
    for (const std::string& input : {junk, long_line + "\n" + long_line}) {
        Lines from_file = file_lines(input, PLAYLIST_LINE_BUFFER);
        Lines from_stream = stream_lines(input, PLAYLIST_LINE_BUFFER);
        EXPECT_FALSE(from_file.empty());
        EXPECT_EQ(from_file.size(), from_stream.size());
        for (const std::string& line : from_file) EXPECT_LT(line.size(), 4096u);
    }
    EXPECT_EQ(file_lines(long_line, PLAYLIST_LINE_BUFFER).size(), 3u);
    EXPECT_EQ(getline(nullptr, nullptr, 10), -1);
    EXPECT_EQ(cs_getline(nullptr, nullptr, 10), -1);
}

TEST(PlaylistLinesTest, EntryNumbers) {
    struct Case {
        const char* line;
        int id;
    } cases[] = {
        {"File2=x", 2},
        {"file12=/music/a.mp3", 12},
        {"TITLE3=Song", 3},
        {"Length3=215", 3},
        {"length-1=x", -1},
        {"File=x", 0},
        {"Filex=y", 0},
        {"NumberOfEntries=2", 0},
        {"[playlist]", 0},
        {"", 0},
        {"File99999999999999999999=x", PLS_MAX_ENTRY_ID},
        {"Title 7=x", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(get_pls_id(c.line), c.id) << c.line;
    EXPECT_EQ(get_pls_id(nullptr), 0);
}

// The entries PlsEntries makes of `lines`, as "file|title|length".
Lines pls_entries(const Lines& lines) {
    Lines entries;
    PlsEntries grouping;
    PlsEntries::Entry done;
    auto add = [&] {
        entries.push_back(done.file + "|" + (done.has_title ? done.title : "-") + "|" +
                          std::to_string(done.length));
    };
    for (const std::string& line : lines)
        if (grouping.take(line.c_str(), &done)) add();
    if (grouping.finish(&done)) add();
    return entries;
}

TEST(PlaylistLinesTest, PlsLinesAreGroupedByEntryNumber) {
    struct Case {
        Lines lines;
        Lines entries;
    } cases[] = {
        {{"[playlist]", "File1=a.mp3", "Title1=A", "Length1=215", "File2=b.mp3",
          "NumberOfEntries=2", "Version=2"},
         {"a.mp3|A|215", "b.mp3|-|0"}},
        // Keys in any case; the first File and Title count, the last Length.
        {{"FILE1=a", "file1=b", "title1=T", "TITLE1=U", "length1=1", "LENGTH1=-1"}, {"a|T|-1"}},
        // Out of order: a number that comes back starts a new entry.
        {{"File1=a", "File2=b", "Title1=late"}, {"a|-|0", "b|-|0"}},
        // Without numbers everything is one entry.
        {{"File=a", "Title=T", "File=b"}, {"a|T|0"}},
        {{"Title1=no file", "Length1=3"}, {}},
        {{"File1=a", "Length1=99999999999999"}, {"a|-|0"}},
        {{}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(pls_entries(c.lines), c.entries);
}

}  // namespace

/*
 * Exercises small platform building blocks against fixed expectations: splitting text into tokens,
 * editing strings, reading from memory and from files, and listing a directory. The tests share no
 * state, and those that touch the disk write their files under their own TempDir. They concentrate
 * on the edges, such as null input, indexes out of range, reads past the end and paths that cannot
 * be opened.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/cascade_dir_scanner.h"
#include "platform/core/cascade_file.h"
#include "platform/core/cascade_memory_stream.h"
#include "platform/core/cascade_string.h"
#include "platform/core/cascade_token_array.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<std::string> tokens_of(const char* text, const char* separators) {
    CascadeTokenArray tokens(text, separators);
    std::vector<std::string> out;
    for (int i = 0; i < tokens.GetNumTokens(); ++i) out.push_back(tokens.TokenAt(i).str());
    return out;
}

TEST(TokenArrayTest, SplitsAndDropsEmptyTokens) {
    struct Case {
        const char* text;
        const char* separators;
        std::vector<std::string> expected;
    } cases[] = {
        {"/a//b/", "/", {"a", "b"}},
        {"/music/Artist/Album/05-Title", "/", {"music", "Artist", "Album", "05-Title"}},
        {"liravaApp append  a b", " ", {"liravaApp", "append", "a", "b"}},
        {"", "/", {}},
        {"///", "/", {}},
        {"a,b;c", ",;", {"a", "b", "c"}},
        {nullptr, "/", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(tokens_of(c.text, c.separators), c.expected) << c.text;
    CascadeTokenArray tokens("x/y", "/");
    // Two tokens have indexes 0 and 1, so 2 and -1 lie just outside on either side, and both must
    // give an empty string.
    EXPECT_TRUE(tokens.TokenAt(2).IsEmpty());
    EXPECT_TRUE(tokens.TokenAt(-1).IsEmpty());
}

TEST(StringTest, EditsAndFormats) {
    CascadeString text("Hello");
    text += " World";
    EXPECT_EQ((text + "!").str(), "Hello World!");
    text.Truncate(5);
    EXPECT_EQ(text.str(), "Hello");
    // Truncating to more than the current length must neither pad nor grow the text: it stays at 5
    // characters.
    text.Truncate(50);
    EXPECT_EQ(text.GetLength(), 5u);
    // The byte C9 lies outside ASCII and must come through unchanged, so lowering the case may
    // touch only the ASCII letters here.
    CascadeString mixed("MiXeD \xC9");
    mixed.ToLower();
    EXPECT_EQ(mixed.str(), "mixed \xC9");
    EXPECT_EQ(CascadeString().Format("%02d:%02d", 1, 15).str(), "01:15");
    EXPECT_TRUE(CascadeString(nullptr).IsEmpty());
}

TEST(MemoryStreamTest, ReadsShortAtTheEndAndSeeksWithinBounds) {
    const char data[] = "0123456789";
    CascadeMemoryStream stream;
    // The array has 11 bytes with its terminating NUL; passing 10 keeps that NUL out of the
    // stream.
    ASSERT_TRUE(stream.AttachMemory(data, 10));
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 4), 4u);
    EXPECT_EQ(stream.GetPosition(), 4u);
    // Four of ten bytes are consumed, so a request for 8 gets the remaining 6, and the next one
    // gets 0.
    EXPECT_EQ(stream.Read(buffer, 8), 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
    // The position just past the last byte is valid. Seeking to 11 fails and leaves the position
    // at 10.
    EXPECT_TRUE(stream.Seek(10));
    EXPECT_FALSE(stream.Seek(11));
    EXPECT_EQ(stream.GetPosition(), 10u);
    EXPECT_TRUE(stream.Seek(0));
    EXPECT_EQ(stream.GetLength(), 10u);
    EXPECT_FALSE(stream.AttachMemory(nullptr, 5));
    EXPECT_TRUE(stream.AttachMemory(nullptr, 0));
    EXPECT_EQ(stream.Read(buffer, 8), 0u);
}

TEST(FileStreamTest, ReadsSeeksAndRefusesWhatIsNotAFile) {
    TempDir dir;
    std::string path = dir.write_file("song.bin", "abcdef");
    CascadeFileStream stream;
    ASSERT_TRUE(stream.Open(CascadeFile(path.c_str())));
    EXPECT_EQ(stream.GetLength(), 6u);
    ASSERT_TRUE(stream.Seek(4));
    char buffer[8];
    EXPECT_EQ(stream.Read(buffer, 8), 2u);
    EXPECT_EQ(std::string(buffer, 2), "ef");
    EXPECT_FALSE(stream.Seek(7));
    EXPECT_FALSE(stream.Open(dir.path().c_str())) << "a directory is not a stream";
    EXPECT_FALSE(stream.Open((dir / "missing").c_str()));
    EXPECT_EQ(stream.Read(buffer, 8), 0u);

    CascadeFile file(path.c_str());
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.Delete());
    EXPECT_FALSE(file.Exists());
}

TEST(DirScannerTest, ListsNamesWithThePrefixInOrder) {
    TempDir dir;
    // Created out of order, so the scan has to sort. A name equal to the prefix counts as a match.
    for (const char* name : {"libCodecB.so", "libCodecA.so", "other.txt", "libCodec"})
        dir.write_file(name, "");
    CascadeDirScanner scanner(dir.path().c_str(), "libCodec");
    ASSERT_EQ(scanner.GetNumEntries(), 3);
    EXPECT_EQ(scanner.GetEntry(0).str(), "libCodec");
    EXPECT_EQ(scanner.GetEntry(1).str(), "libCodecA.so");
    EXPECT_EQ(scanner.GetEntry(2).str(), "libCodecB.so");
    EXPECT_EQ(CascadeDirScanner((dir / "none").c_str(), "").GetNumEntries(), 0);
}

}  // namespace

// The pool of unique texts and the hash both tables share.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "library/hash.h"
#include "library/stringhash.h"
#include "library_test_util.h"

namespace {

// Checks the text hash against a plain byte-by-byte formula, then drives the pool through adding,
// cutting, refusing, deleting and growing. The pool tests lean on one property: adding an equal
// text again returns the pointer handed out the first time. So a second alloc_string doubles as a
// lookup, and get_count afterwards tells whether it found the text or had to add it. Each test
// builds its own pool, so no pointers or counts carry over.
uint32_t reference_hash(const std::string& text) {
    // Unsigned 32-bit arithmetic wraps modulo 2^32, so long texts overflow in a defined way. A
    // byte of 0x80 or more is sign-extended first: 0xff adds 0xffffffff, which is the same as
    // subtracting 1.
    uint32_t h = 0;
    for (char c : text)
        h = h * 65599u + static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
    return h;
}

struct HashCase {
    const char* text;
    unsigned long expected;  // 0 when only the reference formula is checked
};

TEST(StringPoolHash, MatchesTheReferenceFormulaWithSignedBytes) {
    // The literal results guard against the reference and the hash being wrong in the same way.
    // "ab" gives 97 * 65599 + 98 = 6363201, and "a\xff" gives 6363103 - 1 = 6363102.
    const HashCase cases[] = {
        {"", 0},
        {"a", 97},
        {"ab", 97ul * 65599 + 98},
        {"\xff", 0xffffffff},  // -1
        {"\x80", 0xffffff80},  // -128
        {"a\xff", 97ul * 65599 - 1},
        {"Mot\xc3\xb6rhead", 0},
        {"/mnt/smb/Music/Bj\xc3\xb6rk/Hom\xc3\xb3genic/01 Hunter.mp3", 0},
        {"a fairly long title that makes the hash wrap around several times over", 0},
    };
    for (const HashCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LiravaStringHash::hash_fun(c.text), reference_hash(c.text));
        EXPECT_EQ(LiravaHash::hash_fun(c.text), reference_hash(c.text));
        if (c.expected) {
            EXPECT_EQ(LiravaStringHash::hash_fun(c.text), c.expected);
        }
    }
}

TEST(StringPoolHash, GoesOnFromAnyHashForEveryLength) {
    // Lengths on both sides of each multiple of the four bytes hashed a step,
    // with bytes of every sign.
    std::string text;
    for (int length = 0; length <= 41; length++) {
        SCOPED_TRACE(length);
        // A different start for each length shows that the hash continues from the value passed
        // in. Length 0 starts at 0 with an empty text, so the result must be 0.
        uint32_t start = 0x1234567u * static_cast<uint32_t>(length);
        uint32_t expected = start;
        for (char c : text)
            expected = expected * 65599u +
                       static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        EXPECT_EQ(LiravaStringHash::hash_more(start, text.c_str()), expected);
        // Appending after the check keeps the text exactly `length` bytes long at each check. The
        // added byte lies between 1 and 255, never NUL, which would cut c_str() short: length 4
        // adds 148 + 1 = 149, negative as a signed char.
        text.push_back(static_cast<char>(length * 37 % 255 + 1));
    }
}

TEST(StringPool, EqualTextsShareOneCopyAndCaseMakesTwo) {
    LiravaStringHash pool;
    char text[] = "Abba";
    char* first = pool.alloc_string(text);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, text);
    EXPECT_STREQ(first, "Abba");
    EXPECT_EQ(pool.alloc_string("Abba"), first);
    strcpy(text, "XXXX");  // the pool keeps its own copy
    EXPECT_STREQ(first, "Abba");

    char* upper = pool.alloc_string("ABBA");
    EXPECT_NE(upper, first);
    EXPECT_EQ(pool.get_count(), 2u);
}

TEST(StringPool, PrefixStopsAtLengthOrNul) {
    LiravaStringHash pool;
    // A tag field exactly 30 bytes long with no NUL: the sanitizer catches a read past it.
    std::array<char, 30> field;
    field.fill('x');
    char* whole = pool.alloc_string(field.data(), 30);
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(strlen(whole), 30u);

    std::array<char, 30> short_field{};
    // Seven bytes are copied, NUL and "zzz" included, so the result is "abc" only if reading stops
    // at the NUL before the limit of 30.
    memcpy(short_field.data(), "abc\0zzz", 7);
    char* three = pool.alloc_string(short_field.data(), 30);
    EXPECT_STREQ(three, "abc");
    EXPECT_EQ(three, pool.alloc_string("abc"));

    EXPECT_EQ(pool.alloc_string("abcdef", 2), pool.alloc_string("ab"));
    EXPECT_EQ(pool.alloc_string("abcdef", 0), pool.alloc_string(""));
    EXPECT_EQ(pool.alloc_string("abcdef", 3), pool.alloc_string("abcx", 3))
        << "a slice is its bytes";
    EXPECT_EQ(pool.alloc_string("abcdef", -1), nullptr);
}

TEST(StringPool, NullTextIsRefusedWithItsMessage) {
    LiravaStringHash pool;
    testing::internal::CaptureStdout();
    char* result = pool.alloc_string(nullptr);
    char* prefix = pool.alloc_string(nullptr, 4);
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(prefix, nullptr);
    // One occurrence among the output of both calls satisfies this check.
    EXPECT_NE(output.find("alloc_string: Trying to add a NULL string.\n"), std::string::npos);
    EXPECT_EQ(pool.get_count(), 0u);
}

// Three texts in one bucket; the one at `deleted` is removed.
class StringPoolChain : public testing::TestWithParam<int> {};

TEST_P(StringPoolChain, DeletingOneEntryKeepsTheOthersFound) {
    LiravaStringHash pool;
    // Sharing a bucket makes the three texts compete for the same place, so a deletion has
    // neighbours it could disturb.
    std::vector<std::string> texts = colliding_texts("title %d", 0x4000, 3);
    char* pooled[3];
    for (int i = 0; i < 3; i++) pooled[i] = pool.alloc_string(texts[i].c_str());
    ASSERT_EQ(pool.get_count(), 3u);

    int deleted = GetParam();
    pool.delete_hash(texts[deleted].c_str());
    EXPECT_EQ(pool.get_count(), 2u);
    for (int i = 0; i < 3; i++) {
        if (i == deleted) continue;
        EXPECT_EQ(pool.alloc_string(texts[i].c_str()), pooled[i]) << texts[i];
    }
    // A text lost by the deletion would have been added again in the loop above, raising the count
    // to 3.
    EXPECT_EQ(pool.get_count(), 2u);
    // Only the content is compared, since a text added again after deletion need not get its old
    // address.
    EXPECT_STREQ(pool.alloc_string(texts[deleted].c_str()), texts[deleted].c_str());
    EXPECT_EQ(pool.get_count(), 3u);
}

INSTANTIATE_TEST_SUITE_P(HeadMiddleTail, StringPoolChain, testing::Values(0, 1, 2));

TEST(StringPool, DeletingAMissingTextSaysSo) {
    LiravaStringHash pool;
    pool.alloc_string("kept");
    testing::internal::CaptureStdout();
    pool.delete_hash("missing");
    std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output, "delete_hash: Failed to find missing in table\n");
    EXPECT_EQ(pool.get_count(), 1u);
}

// The pool grows far past its first table: every text keeps its one copy,
// deletions (which move texts along their probe) lose none of the others, and
// long texts come out whole.
TEST(StringPool, GrowingAndDeletingKeepsEveryTextOnce) {
    LiravaStringHash pool;
    constexpr int TEXTS = 60000;
    std::vector<std::string> texts;
    std::vector<char*> pooled;
    for (int i = 0; i < TEXTS; i++) {
        texts.push_back("text " + std::to_string(i) +
                        std::string(static_cast<size_t>(i % 97), 'x'));
        // Every thousandth text, 60 in all, gets the long tail. The number after "text " keeps all
        // texts distinct, which the count below relies on.
        if (i % 1000 == 0) texts.back() += std::string(70000, 'L');  // beyond a shared block
        pooled.push_back(pool.alloc_string(texts.back().c_str()));
        ASSERT_NE(pooled.back(), nullptr);
    }
    EXPECT_EQ(pool.get_count(), static_cast<unsigned long>(TEXTS));
    for (int i = 0; i < TEXTS; i += 3) pool.delete_hash(texts[i].c_str());
    for (int i = 0; i < TEXTS; i++) {
        if (i % 3 == 0) continue;
        ASSERT_EQ(pool.alloc_string(texts[i].c_str()), pooled[i]) << i;
        ASSERT_EQ(texts[i], pooled[i]);
    }
    // Indices 0, 3, 6 and so on were deleted, a third rounded up: (60000 + 2) / 3 = 20000, leaving
    // 40000.
    EXPECT_EQ(pool.get_count(), static_cast<unsigned long>(TEXTS - (TEXTS + 2) / 3));
    // Text 0 was deleted and is also one of the long ones, so this adds 70006 characters afresh.
    char* again = pool.alloc_string(texts[0].c_str());
    EXPECT_STREQ(again, texts[0].c_str());
    EXPECT_EQ(pool.alloc_string(texts[0].c_str()), again);
}

}  // namespace

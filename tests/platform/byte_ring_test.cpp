#include "platform/core/byte_ring.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ByteRingTest, KeepsTheOrderAcrossTheWrapAndGrowth) {
    ByteRing ring;
    std::string expected;
    std::string out;
    char buffer[7];
    int next = 0;
    // Writes of 5 and reads of 7 walk the start round the block; the larger
    // writes make it grow while it holds data that wraps.
    for (int round = 0; round < 200; ++round) {
        std::string piece;
        for (int i = 0; i < (round % 50 == 49 ? 300 : 5); ++i) piece += static_cast<char>(next++);
        ring.Write(piece.data(), piece.size());
        expected += piece;
        out.append(buffer, ring.Read(buffer, sizeof(buffer)));
        if (round % 10 == 0) expected.erase(out.size(), ring.Drop(1));
    }
    while (size_t got = ring.Read(buffer, sizeof(buffer))) out.append(buffer, got);
    EXPECT_EQ(out, expected);
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.Read(buffer, sizeof(buffer)), 0u);
    EXPECT_EQ(ring.Drop(3), 0u);
}

TEST(ByteRingTest, AReservedRingTakesWhatFitsAndKeepsItsRoom) {
    ByteRing ring;
    ring.Reserve(8);
    EXPECT_EQ(ring.WriteSome("abcdef", 6), 6u);
    char buffer[8];
    EXPECT_EQ(ring.Read(buffer, 4), 4u);
    // Six more: four fit, wrapping round the end of the block.
    EXPECT_EQ(ring.WriteSome("ghijkl", 6), 6u);
    EXPECT_EQ(ring.WriteSome("mn", 2), 0u);
    EXPECT_EQ(ring.capacity(), 8u);
    EXPECT_EQ(ring.free(), 0u);
    EXPECT_EQ(std::string(buffer, ring.Read(buffer, sizeof(buffer))), "efghijkl");
    ring.WriteSome("xy", 2);
    ring.Clear();
    EXPECT_TRUE(ring.empty());
    EXPECT_EQ(ring.capacity(), 8u);
    ring.Release();
    EXPECT_EQ(ring.capacity(), 0u);
    EXPECT_EQ(ring.WriteSome("z", 1), 0u);
}

}  // namespace

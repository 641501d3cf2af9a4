// Objects named by their 32-bit number in a region, and the region's blocks
// given back and taken again.

#include "library/slab_region.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/object_slab.h"

namespace {

constexpr size_t OBJECT_BYTES = 24;  // not a power of two, as a record is not

TEST(SlabRegion, NumbersNameTheObjectsAndZeroIsNull) {
    SlabRegion region(OBJECT_BYTES, 100000);
    char* block = region.take_block();
    ASSERT_NE(block, nullptr);
    size_t per_block = region.block_bytes() / OBJECT_BYTES;
    EXPECT_EQ(region.block_bytes() % OBJECT_BYTES, 0u);
    EXPECT_EQ(region.number_of(nullptr), 0u);
    EXPECT_EQ(region.object_at(0), nullptr);
    for (size_t index : {size_t{0}, size_t{1}, per_block - 1}) {
        char* object = block + index * OBJECT_BYTES;
        uint32_t number = region.number_of(object);
        EXPECT_NE(number, 0u);
        EXPECT_EQ(region.object_at(number), object);
    }
    char* second = region.take_block();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(region.object_at(region.number_of(second)), second);
}

TEST(SlabRegion, AFullRegionRefusesAndABlockGivenBackComesAgainZeroed) {
    SlabRegion probe(OBJECT_BYTES, 1);
    uint32_t two_blocks = static_cast<uint32_t>(2 * probe.block_bytes() / OBJECT_BYTES);
    SlabRegion region(OBJECT_BYTES, two_blocks);
    char* first = region.take_block();
    char* second = region.take_block();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(region.take_block(), nullptr);

    memset(second, 0x5a, region.block_bytes());
    region.give_block(second);
    char* again = region.take_block();
    ASSERT_EQ(again, second);
    for (size_t at = 0; at < region.block_bytes(); at += 4093) EXPECT_EQ(again[at], 0) << at;
}

TEST(ObjectSlab, ObjectsComeZeroedAndReleasedOnesAreReused) {
    SlabRegion region(OBJECT_BYTES, 100000);
    char* kept;
    {
        ObjectSlab slab(region);
        auto* first = static_cast<char*>(slab.allocate());
        ASSERT_NE(first, nullptr);
        memset(first, 0x5a, OBJECT_BYTES);
        slab.release(first);
        auto* reused = static_cast<char*>(slab.allocate());
        EXPECT_EQ(reused, first);
        for (size_t at = 0; at < OBJECT_BYTES; ++at) EXPECT_EQ(reused[at], 0);
        // Fill past one block, so that the slab holds two when it goes.
        for (size_t made = 0; made <= region.block_bytes() / OBJECT_BYTES; ++made)
            ASSERT_NE(slab.allocate(), nullptr);
        kept = reused;
    }
    // The slab's blocks went back to the region, which hands them out again.
    char* block = region.take_block();
    char* other = region.take_block();
    EXPECT_TRUE(block == kept || other == kept);
}

}  // namespace

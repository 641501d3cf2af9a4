// Objects and texts named by their 32-bit number in a region, and the
// region's blocks given back and taken again.

#include "library/slab_region.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "library/object_slab.h"
#include "library/text_arena.h"
#include "library/text_link.h"

namespace {

// Exercises memory that is handed out in blocks and addressed by 32-bit numbers instead of
// pointers. A SlabRegion gives and takes back blocks, an ObjectSlab cuts them into objects of one
// size, a TextArena packs texts into them, and a TextLink holds a reference to such a text. Tests
// of reuse fill memory with 0x5a before giving it back, so that bytes left over from the earlier
// use would show.
constexpr size_t OBJECT_BYTES = 24;  // not a power of two, as a record is not

TEST(SlabRegion, NumbersNameTheObjectsAndZeroIsNull) {
    SlabRegion region(OBJECT_BYTES, 100000);
    char* block = region.take_block();
    ASSERT_NE(block, nullptr);
    size_t per_block = region.block_bytes() / OBJECT_BYTES;
    EXPECT_EQ(region.block_bytes() % OBJECT_BYTES, 0u);
    EXPECT_EQ(region.number_of(nullptr), 0u);
    EXPECT_EQ(region.object_at(0), nullptr);
    // The first, second and last object of a block: the ends are where a wrong offset or a clash
    // with the null number 0 would show.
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
    // The block size is known only to the region, so a throwaway region is asked for it. Twice
    // that size divided by 24 is the object count that fills exactly two blocks.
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
    // A step just under 4096 looks into every full 4096-byte stretch of the block, at a shifting
    // offset, without checking each byte.
    for (size_t at = 0; at < region.block_bytes(); at += 4093) EXPECT_EQ(again[at], 0) << at;
}

TEST(SlabRegion, ARunIsBlocksOneAfterTheOtherAndMustFit) {
    SlabRegion probe(OBJECT_BYTES, 1);
    uint32_t four_blocks = static_cast<uint32_t>(4 * probe.block_bytes() / OBJECT_BYTES);
    SlabRegion region(OBJECT_BYTES, four_blocks);
    char* single = region.take_block();
    char* run = region.take_run(2);
    ASSERT_NE(single, nullptr);
    ASSERT_NE(run, nullptr);
    EXPECT_EQ(run, single + region.block_bytes());
    memset(run, 0x5a, 2 * region.block_bytes());  // both blocks are memory
    // One block and a run of two are taken out of four.
    EXPECT_EQ(region.take_run(2), nullptr) << "one block is left";
    EXPECT_EQ(region.take_run(0), nullptr);
    // A block of a run goes back on its own and comes again as a single one.
    region.give_block(run + region.block_bytes());
    // The fourth block was never taken, so getting this address shows that a returned block goes
    // out before a fresh one.
    EXPECT_EQ(region.take_block(), run + region.block_bytes());
}

TEST(TextArena, TextsSmallAndLargerThanABlockAreNamedByTheirPlaceInTheRegion) {
    TextArena arena;
    const size_t sizes[] = {1, 13, 16 * 1024 + 1, 3 * text_region().block_bytes() + 5};
    std::vector<std::pair<char*, uint32_t>> texts;
    for (size_t size : sizes) {
        uint32_t handle = 0;
        auto* memory = static_cast<char*>(arena.allocate(size, &handle));
        ASSERT_NE(memory, nullptr) << size;
        EXPECT_NE(handle, 0u);
        // Each text gets its own letter, so a later text overlapping an earlier one would change
        // the last byte checked below.
        memset(memory, 'a' + static_cast<int>(texts.size()), size);
        texts.emplace_back(memory, handle);
    }
    EXPECT_EQ(texts[1].first, texts[0].first + 1) << "small texts are packed without padding";
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(TextArena::at(texts[i].second), texts[i].first);
        EXPECT_EQ(texts[i].first[sizes[i] - 1], 'a' + static_cast<int>(i)) << "nothing overlaps";
    }

    TextLink link;
    EXPECT_EQ(link.get(), nullptr);
    link = texts[1].first;
    EXPECT_EQ(link.get(), texts[1].first);
    link = nullptr;
    EXPECT_EQ(static_cast<char*>(link), nullptr);
    char elsewhere[8] = "text";
    // The array lies on the stack, outside the region. The death test runs the assignment in a
    // child process, so this process goes on.
    EXPECT_DEATH(link = elsewhere, "is not an object");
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
    // The slab held two blocks and may return them in either order, so both are taken before
    // looking for the address.
    char* other = region.take_block();
    EXPECT_TRUE(block == kept || other == kept);
}

}  // namespace

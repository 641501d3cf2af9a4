/*
 * Checks memory zones that several handles share by name. A zone is made or grown only by an open
 * with the create flag, its bytes are reached between MapLock and Unlock, and it disappears when
 * its last handle closes. The last test has several threads fill one zone, each through its own
 * handle, to show that the lock keeps them apart.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/image/cascade_shared_mem_zone.h"

namespace {

TEST(CascadeSharedMemZone, HandlesOfOneNameShareTheBytes) {
    CascadeSharedMemZone first;
    CascadeSharedMemZone second;
    EXPECT_FALSE(second.Open("zone_test_a", 16, false));  // absent, not made
    ASSERT_TRUE(first.Open("zone_test_a", 16, true));
    // Asking for less than the zone holds is fine. Asking for more without the create flag fails.
    ASSERT_TRUE(second.Open("zone_test_a", 8, false));
    EXPECT_FALSE(second.Open("zone_test_a", 32, false));  // larger, not grown
    ASSERT_TRUE(second.Open("zone_test_a", 8, false));

    auto* bytes = static_cast<unsigned char*>(first.MapLock());
    ASSERT_NE(bytes, nullptr);
    // Callers may use the bytes as 32-bit words, as the thread test does, so the start must be
    // aligned for them.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(bytes) % alignof(uint32_t), 0u);
    EXPECT_EQ(bytes[15], 0);
    // Seven bytes are the six letters and the terminator, which the string comparison below relies
    // on.
    memcpy(bytes, "shared", 7);
    first.Unlock();

    // Grown by a larger open with the create flag, the bytes kept.
    ASSERT_TRUE(second.Open("zone_test_a", 4096, true));
    auto* seen = static_cast<char*>(second.MapLock());
    ASSERT_NE(seen, nullptr);
    EXPECT_STREQ(seen, "shared");
    EXPECT_EQ(seen[4095], 0);
    second.Unlock();

    // The zone goes with its last handle.
    first.Close();
    second.Close();
    EXPECT_EQ(second.MapLock(), nullptr);
    // The create flag is off, so this open could succeed only if the zone had outlived both
    // handles.
    EXPECT_FALSE(first.Open("zone_test_a", 8, false));
}

TEST(CascadeSharedMemZone, RefusesBadNamesAndSizes) {
    CascadeSharedMemZone zone;
    EXPECT_FALSE(zone.Open("", 8, true));
    EXPECT_FALSE(zone.Open(nullptr, 8, true));
    EXPECT_FALSE(zone.Open("zone_test_b", 0, true));
    EXPECT_FALSE(zone.Open("zone_test_b", CascadeSharedMemZone::MAX_SIZE + 1, true));
    EXPECT_FALSE(zone.IsOpen());
}

TEST(CascadeSharedMemZone, MapLockLetsOneThreadAtATimeFill) {
    constexpr int THREADS = 4;
    constexpr int ROUNDS = 200;
    constexpr size_t WORDS = 1024;
    std::vector<std::thread> threads;
    std::vector<int> torn(THREADS, 0);
    for (int t = 0; t < THREADS; ++t) {
        // Each thread writes only its own element of the result list, so that needs no lock. A
        // value of -1 marks a failed open, apart from the count of wrong words.
        threads.emplace_back([t, &torn] {
            CascadeSharedMemZone zone;
            if (!zone.Open("zone_test_c", WORDS * 4, true)) {
                torn[t] = -1;
                return;
            }
            for (int round = 0; round < ROUNDS; ++round) {
                auto* words = static_cast<uint32_t*>(zone.MapLock());
                // Fills the zone with the thread's own number and reads it back under the same
                // lock. Another thread's number among the words means two were inside at once.
                for (size_t i = 0; i < WORDS; ++i) words[i] = static_cast<uint32_t>(t);
                for (size_t i = 0; i < WORDS; ++i)
                    if (words[i] != static_cast<uint32_t>(t)) ++torn[t];
                zone.Unlock();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < THREADS; ++t) EXPECT_EQ(torn[t], 0) << t;
}

}  // namespace

// The path hash's index and chain tails must not change a single answer: over
// random adding, looking up and deleting (duplicates, colliding paths, a table
// grown many times), every lookup and the walk that orders the database file
// equal those of the plain chained table written here.

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "library/hash.h"
#include "library/library_text.h"
#include "library/object_slab.h"
#include "library/stringhash.h"

namespace {

constexpr unsigned long MODEL_BUCKETS = 0x1000;

// 4096 chains, new entries at the end, lookups and deletions from the head.
class ChainedModel {
  public:
    void set(_obj_info* info) {
        chains[LiravaStringHash::hash_fun(info->path.str().c_str()) & (MODEL_BUCKETS - 1)]
            .push_back(info);
    }
    _obj_info* get(const char* path) {
        for (_obj_info* info : chain_of(path))
            if (info->path.equals(path)) return info;
        return nullptr;
    }
    bool remove(const char* path) {
        std::list<_obj_info*>& chain = chain_of(path);
        for (auto it = chain.begin(); it != chain.end(); ++it) {
            if ((*it)->path.equals(path)) {
                chain.erase(it);
                return true;
            }
        }
        return false;
    }
    std::vector<_obj_info*> walk() const {
        std::vector<_obj_info*> order;
        for (const auto& [bucket, chain] : chains)
            order.insert(order.end(), chain.begin(), chain.end());
        return order;
    }

  private:
    std::list<_obj_info*>& chain_of(const char* path) {
        return chains[LiravaStringHash::hash_fun(path) & (MODEL_BUCKETS - 1)];
    }
    std::map<unsigned long, std::list<_obj_info*>> chains;
};

std::vector<_obj_info*> walk(LiravaHash& hash) {
    std::vector<_obj_info*> order;
    hash.enumerate_hash(
        [](_obj_info* info, void* user) {
            static_cast<std::vector<_obj_info*>*>(user)->push_back(info);
        },
        &order);
    return order;
}

class PathHashModel : public testing::TestWithParam<unsigned> {};

TEST_P(PathHashModel, LookupsAndWalkEqualThePlainChains) {
    ScopedTextPool pool;
    std::mt19937 random(GetParam());
    // Few distinct paths for many operations: duplicates, deletions of
    // missing paths and long chains are common.
    constexpr int PATHS = 6000;
    std::vector<char*> paths;
    for (int i = 0; i < PATHS; i++)
        paths.push_back(
            pool_text(("/music/" + std::to_string(random() % 100000) + ".mp3").c_str()));
    ObjectSlab record_slab(slab_region_of<_obj_info>());
    std::vector<_obj_info*> records;
    LiravaHash hash;
    ChainedModel model;

    testing::internal::CaptureStdout();  // deletions of missing paths print
    for (int step = 0; step < 40000; step++) {
        char* path = paths[random() % PATHS];
        switch (random() % 8) {
            case 0:
            case 1:
            case 2: {
                records.push_back(static_cast<_obj_info*>(record_slab.allocate()));
                records.back()->path = path;
                ASSERT_EQ(hash.set_hash(path, records.back()), 1);
                model.set(records.back());
                break;
            }
            case 3: {
                model.remove(path);
                hash.delete_hash(path);
                break;
            }
            default: {
                // Looked up by an equal text that is not the pooled one, too.
                std::string copy = path;
                ASSERT_EQ(hash.get_hash(copy.c_str()), model.get(path)) << path;
            }
        }
        if (step % 5000 == 0) {
            ASSERT_EQ(walk(hash), model.walk());
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(walk(hash), model.walk());
    EXPECT_EQ(hash.get_count(), model.walk().size());
}

INSTANTIATE_TEST_SUITE_P(Seeds, PathHashModel, testing::Values(1u, 2u, 3u, 4u));

TEST(PathHash, DeletingWhileWalkingKeepsTheRest) {
    ScopedTextPool pool;
    LiravaHash hash;
    ObjectSlab record_slab(slab_region_of<_obj_info>());
    std::vector<_obj_info*> records;
    for (int i = 0; i < 3000; i++) {
        records.push_back(static_cast<_obj_info*>(record_slab.allocate()));
        records.back()->path = "/m/" + std::to_string(i);
        hash.set_hash(records.back());
    }
    std::vector<_obj_info*> before = walk(hash);
    struct Walk {
        LiravaHash* hash;
        std::vector<_obj_info*> seen;
    } state{&hash, {}};
    hash.enumerate_hash(
        [](_obj_info* info, void* user) {
            auto* walk_state = static_cast<Walk*>(user);
            walk_state->seen.push_back(info);
            walk_state->hash->delete_hash(info->path);
        },
        &state);
    EXPECT_EQ(state.seen, before);
    EXPECT_EQ(hash.get_count(), 0u);
    EXPECT_EQ(hash.get_hash("/m/7"), nullptr);
}

}  // namespace

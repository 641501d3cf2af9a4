/*
 * Builds songs for the library tests and reads trees back as plain vectors that a test can
 * compare. Songs go in through make_song, which needs an installed text pool; the readers walk
 * child and next links without changing the tree. The link check walks the same lists and reports
 * failures through GoogleTest, and the guard at the end frees the records through the queue, which
 * must still exist.
 */
#include "library_test_util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"

namespace {

// Keeps null as null, so a text left out of SongTexts stays a missing field in the record.
char* pooled(const char* text) {
    return text ? pool_text(text) : nullptr;
}

void collect(_object* node, std::vector<_object*>& out) {
    for (; node; node = node->next) {
        // Children are tested before NODE_ENTRY because a playlist node has that flag too; it must
        // be descended into, not listed as a song.
        if (node->child) {
            collect(node->child, out);
        } else if (node_has(node, NODE_ENTRY) && node->info) {
            out.push_back(node);
        }
    }
}

void check_list(const _object* parent, bool menus) {
    const _object* previous = nullptr;
    // The step sets previous before child moves on, so previous is null only for the first child.
    for (const _object* child = parent->child; child; previous = child, child = child->next) {
        if (menus) {
            EXPECT_FALSE(node_has(child, NODE_FIRST_CHILD)) << child->title;
            EXPECT_EQ(child->prev, previous) << child->title;
        } else if (!previous) {
            EXPECT_TRUE(node_has(child, NODE_FIRST_CHILD)) << child->title;
            EXPECT_EQ(child->prev, parent) << child->title;
        } else {
            EXPECT_FALSE(node_has(child, NODE_FIRST_CHILD)) << child->title;
            EXPECT_EQ(child->prev, previous) << child->title;
        }
        // Only the head's own list can hold menus, so the lists below it are checked by the
        // ordinary rules.
        check_list(child, false);
    }
}

}  // namespace

_obj_info* make_song(LiravaQueue& queue, const SongTexts& texts) {
    _obj_info* info = queue.alloc_song_info(texts.path);
    // Returns before any text is pooled if the queue gives no record.
    if (!info) return nullptr;
    info->artist = pooled(texts.artist);
    info->album = pooled(texts.album);
    info->title = pooled(texts.title);
    info->track = texts.track;
    info->genre = pooled(texts.genre);
    info->year = pooled(texts.year);
    return info;
}

std::vector<std::string> child_titles(const _object* parent) {
    std::vector<std::string> titles;
    for (const _object* child = parent->child; child; child = child->next)
        titles.push_back(node_title_text(child));
    return titles;
}

_object* child_titled(const _object* parent, const char* title) {
    for (_object* child = parent->child; child; child = child->next) {
        // Case matters here, and of several children with the same title the first is returned.
        if (node_title_text(child) == title) return child;
    }
    return nullptr;
}

std::vector<_object*> children(const _object* parent) {
    std::vector<_object*> nodes;
    for (_object* child = parent->child; child; child = child->next) nodes.push_back(child);
    return nodes;
}

std::vector<_object*> entries_in_tree_order(LiravaQueue& queue) {
    std::vector<_object*> out;
    collect(queue.get_head()->child, out);
    return out;
}

std::vector<_object*> song_list(LiravaQueue& queue) {
    std::vector<_object*> out;
    for (long index = 0; index < queue.get_num_nodes(); index++)
        out.push_back(queue.get_node(index));
    return out;
}

void expect_links_consistent(LiravaQueue& queue) {
    // Only the first child decides which rules apply to the head's list. With no children there is
    // nothing to check and the test passes.
    const _object* head = queue.get_head();
    // Copies appended to a play queue's head are ordinary children; menus
    // carry a menu type.
    bool menus = head->child && (node_flags_load(head->child) & MENU_TYPE_MASK) != 0;
    check_list(head, menus);
}

// The bucket is picked with hash & (buckets - 1), so `buckets` must be a power of two: 8 gives the
// mask 7. `count` must be at least 1, as the size is compared only after a text is added and the
// loop has no other end.
std::vector<std::string> colliding_texts(const char* pattern, unsigned long buckets, int count) {
    std::map<unsigned long, std::vector<std::string>> by_bucket;
    char text[256];
    for (int n = 0;; n++) {
        snprintf(text, sizeof(text), pattern, n);
        std::vector<std::string>& bucket =
            by_bucket[LiravaStringHash::hash_fun(text) & (buckets - 1)];
        bucket.emplace_back(text);
        if (static_cast<int>(bucket.size()) == count) return bucket;
    }
}

FreeRecordsAtEnd::~FreeRecordsAtEnd() {
    // Collects all records before deleting the first, so that nothing is removed while the queue
    // is still enumerating.
    std::vector<_obj_info*> records;
    d_queue.enumerate_records(
        [](_obj_info* info, void* user) {
            static_cast<std::vector<_obj_info*>*>(user)->push_back(info);
        },
        &records);
    for (_obj_info* info : records) d_queue.delete_song_info(info);
}

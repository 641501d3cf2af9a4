#pragma once
// A scanner with a host of its own (ScanTestHost): the library with the
// default menus, the once queue with All Tracks, the file types mp3 (read by
// the built-in ID3 reader) and ogg (read by the tag processor), and the
// default file-format pattern.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "diag/debug.h"
#include "library/node_title.h"
#include "scan/scan.h"
#include "tests/scan/scan_test_host.h"

class ScanFixture : public testing::Test {
  protected:
    ScanFixture() { saved_debug_level = LiravaDebug::debug_flag; }
    ~ScanFixture() override { LiravaDebug::debug_flag = saved_debug_level; }

    static void delete_queue(LiravaQueue*& queue) { ScanTestHost::delete_queue(queue); }
    static LiravaQueue* new_library() { return ScanTestHost::new_library(); }

    // The pooled copy of `text` (null for null).
    char* pooled(const char* text) { return text ? pool_text(text) : nullptr; }

    // Files a song with these tags in `queue` as the scanner would (type MP3).
    _obj_info* add_song(LiravaQueue* queue, const std::string& path, const char* artist,
                        const char* album, const char* title, uint32_t track = 0,
                        uint32_t duration = 0) {
        _obj_info* info = queue->alloc_song_info(path.c_str());
        info->artist = pooled(artist);
        info->album = pooled(album);
        info->title = pooled(title);
        info->genre = pooled("Rock");
        info->year = pooled("1999");
        info->track = track;
        info->duration = duration;
        info->flags |= static_cast<uint32_t>(LiravaFileTypes::extension_id("MP3"));
        queue->add_child_node(info, nullptr);
        return info;
    }

    // The menu of `queue` with type bit `type`, or null.
    static _object* menu(LiravaQueue* queue, uint32_t type) {
        for (int i = 0; i < queue->d_num_menus; ++i)
            if (queue->d_menus[i]->flags & type) return queue->d_menus[i];
        return nullptr;
    }

    // The child of `parent` titled `title`, or null.
    static _object* child(_object* parent, const std::string& title) {
        for (_object* node = parent ? parent->child : nullptr; node; node = node->next)
            if (title == node_title_text(node)) return node;
        return nullptr;
    }

    // The number of direct children of `parent`.
    static int child_count(_object* parent) {
        int count = 0;
        for (_object* node = parent ? parent->child : nullptr; node; node = node->next) ++count;
        return count;
    }

    // The song entry `title` under Artist/Album > artist > album, or null.
    _object* filed(const std::string& artist, const std::string& album, const std::string& title) {
        return child(child(child(menu(host.d_root_q, MENU_ARTIST_ALBUM), artist), album), title);
    }

    ScanTestHost host;
    LiravaScan scan{&host, host.d_scan_paths, 0, false, false, false, false};
    unsigned long saved_debug_level = 1;
};

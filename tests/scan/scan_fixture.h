#pragma once
// A scanner with the application around it, as the tests need it: the library
// with the default menus, the once queue with All Tracks, the file types mp3
// (read by the built-in ID3 reader) and ogg (read by the tag processor), and
// the default file-format pattern. Never runs the application's loop.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/lirava.h"
#include "diag/debug.h"
#include "library/queue_owner.h"
#include "scan/scan.h"

class ScanFixture : public testing::Test {
  protected:
    ScanFixture() {
        app.d_root_q = new_library();
        app.d_once_q = new LiravaQueue("Command Line", QUEUE_ONCE);
        app.d_once_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        app.d_file_format = CascadeString("%a/%A/%T-%t");
        app.d_file_types.add_codec("MP3", "mp3");
        app.d_file_types.add_codec("OGG", "ogg");
        app.fix_extension_table(0);
        saved_debug_level = LiravaDebug::debug_flag;
    }
    ~ScanFixture() override {
        LiravaDebug::debug_flag = saved_debug_level;
        delete_queue(app.d_root_q);
        delete_queue(app.d_once_q);
    }

    // Deletes the queue and then its records, which the queue never frees.
    static void delete_queue(LiravaQueue*& queue) {
        delete_queues_and_records({queue});
        queue = nullptr;
    }

    // A library queue with the menus of fresh settings, added in index order.
    static LiravaQueue* new_library() {
        auto* queue = new LiravaQueue("Music Library", QUEUE_REPEAT);
        queue->add_menu_node("Playlists", MENU_PLAYLIST | NODE_CATEGORY);
        queue->add_menu_node("Artist/Album", MENU_ARTIST_ALBUM | NODE_CATEGORY);
        queue->add_menu_node("Genre/Artist/Album", MENU_GENRE_ARTIST_ALBUM | NODE_CATEGORY);
        queue->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        return queue;
    }

    // The pooled copy of `text` (null for null).
    char* pooled(const char* text) { return text ? app.d_strings.alloc_string(text) : nullptr; }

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
            if (title == node->title) return node;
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
        return child(child(child(menu(app.d_root_q, MENU_ARTIST_ALBUM), artist), album), title);
    }

    LiravaApp app;
    LiravaScan scan{&app, app.d_scan_paths, 0, false, false, false, false};
    unsigned long saved_debug_level = 1;
};

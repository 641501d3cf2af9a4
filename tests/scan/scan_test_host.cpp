/*
 * Sets up the two queues, file types and tag readers that a scan run works against, and frees them
 * again, the queues before the path strings. A scan reaches this state through the LiravaScanHost
 * calls, while tests read and change the same public members directly. A stop request takes two
 * routes: d_aborted, which the scanner polls, and Interrupt on each stream in d_watched, which
 * d_watch_mutex guards.
 */
#include "tests/scan/scan_test_host.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "library/queue_owner.h"
#include "scan/tag_reader_choice.h"

ScanTestHost::ScanTestHost() {
    d_root_q = new_library();
    d_once_q = new LiravaQueue("Command Line", QUEUE_ONCE);
    d_once_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    d_file_types.add_codec("MP3", "mp3");
    d_file_types.add_codec("OGG", "ogg");
    wire_readers(false);
}

ScanTestHost::~ScanTestHost() {
    delete_queue(d_root_q);
    delete_queue(d_once_q);
    clear_scan_path();
    free(d_database_path);
}

LiravaQueue* ScanTestHost::new_library() {
    auto* queue = new LiravaQueue("Music Library", QUEUE_REPEAT);
    add_library_menus(queue);
    return queue;
}

void ScanTestHost::add_library_menus(LiravaQueue* library) {
    library->add_menu_node("Playlists", MENU_PLAYLIST | NODE_CATEGORY);
    library->add_menu_node("Artist/Album", MENU_ARTIST_ALBUM | NODE_CATEGORY);
    library->add_menu_node("Genre/Artist/Album", MENU_GENRE_ARTIST_ALBUM | NODE_CATEGORY);
    library->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
}

void ScanTestHost::delete_queue(LiravaQueue*& queue) {
    if (queue) delete_queues_and_records({queue});
    queue = nullptr;
}

void ScanTestHost::set_scan_path(const char* path) {
    // An eleventh path is dropped silently, since d_scan_paths has ten slots.
    if (d_num_scan_paths < 10) d_scan_paths[d_num_scan_paths++] = strdup(path);
}

void ScanTestHost::clear_scan_path() {
    // All ten slots are visited, used or not, because free accepts null. Nulling them lets the
    // destructor call this again after a test already has.
    for (char*& path : d_scan_paths) {
        free(path);
        path = nullptr;
    }
    d_num_scan_paths = 0;
}

void ScanTestHost::abort_scan() {
    // The flag is never reset, so a host aborted before a run starts makes that run stop too.
    d_aborted = true;
    CascadeLock guard(d_watch_mutex);
    for (CascadeStream* stream : d_watched) stream->Interrupt();
}

void ScanTestHost::rescan_begins() {
    d_once_q->clear_queue(0);
    d_root_q->clear_queue(1);
    d_once_q->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
    add_library_menus(d_root_q);
}

void ScanTestHost::watch_for_abort(CascadeStream* stream) {
    CascadeLock guard(d_watch_mutex);
    d_watched.push_back(stream);
    // abort_scan sets the flag before it takes the lock: either it sees this
    // stream or this sees the flag.
    if (d_aborted) stream->Interrupt();
}

void ScanTestHost::unwatch_for_abort(CascadeStream* stream) {
    // abort_scan interrupts while holding this lock, so once this returns it can no longer touch
    // the stream.
    CascadeLock guard(d_watch_mutex);
    std::erase(d_watched, stream);
}

void ScanTestHost::wire_readers(bool use_id3lib) {
    choose_tag_readers(d_file_types, use_id3lib);
}

// Filing songs under the menus and playlists: which categories a song goes
// under, and its song entries. Finding a category and a sibling's place is
// queue_siblings.cpp.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "diag/log.h"
#include "library/bulk_filing.h"
#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/queue.h"

namespace {

// The categories of one menu type, from the top level down, and when a song
// stays out of the menu.
enum class Skip { NEVER, ALWAYS, NO_ARTIST_OR_TITLE, TITLE_MISSING_MARK, NO_FIRST_LEVEL };
enum class Field { ARTIST, ALBUM, GENRE, YEAR };

struct Level {
    Field field;
    uint32_t flags;
};

struct MenuLayout {
    uint32_t type;
    Skip skip;
    bool reports_bad_tags;  // a missing artist or album is logged as bad tags
    int num_levels;
    Level levels[3];
};

// In the order a menu's type bits are tested: the first bit found decides.
// clang-format off
constexpr MenuLayout MENU_LAYOUTS[] = {
    {MENU_PLAYLIST, Skip::ALWAYS, false, 0, {}},
    {MENU_ALL_TRACKS, Skip::NO_ARTIST_OR_TITLE, false, 0, {}},
    {MENU_ARTIST_ALBUM, Skip::TITLE_MISSING_MARK, true, 2, {{Field::ARTIST, 0x100}, {Field::ALBUM, 0x200}}},
    {MENU_ARTIST, Skip::NO_FIRST_LEVEL, false, 1, {{Field::ARTIST, 0x100}}},
    {MENU_ALBUM, Skip::NO_FIRST_LEVEL, false, 1, {{Field::ALBUM, 0x200}}},
    {MENU_YEAR, Skip::NO_FIRST_LEVEL, false, 1, {{Field::YEAR, 0x100}}},
    {MENU_YEAR_ARTIST, Skip::NO_FIRST_LEVEL, false, 2, {{Field::YEAR, 0x100}, {Field::ARTIST, 0x100}}},
    {MENU_YEAR_ARTIST_ALBUM, Skip::NO_FIRST_LEVEL, false, 3,
     {{Field::YEAR, 0x100}, {Field::ARTIST, 0x100}, {Field::ALBUM, 0x200}}},
    {MENU_GENRE, Skip::NO_FIRST_LEVEL, false, 1, {{Field::GENRE, 0x100}}},
    {MENU_GENRE_ARTIST, Skip::NO_FIRST_LEVEL, false, 2, {{Field::GENRE, 0x100}, {Field::ARTIST, 0x100}}},
    {MENU_GENRE_ALBUM, Skip::NO_FIRST_LEVEL, false, 2, {{Field::GENRE, 0x100}, {Field::ALBUM, 0x200}}},
    {MENU_GENRE_ARTIST_ALBUM, Skip::NO_FIRST_LEVEL, false, 3,
     {{Field::GENRE, 0x100}, {Field::ARTIST, 0x100}, {Field::ALBUM, 0x200}}},
    {MENU_ALBUM_ARTIST, Skip::NEVER, true, 2, {{Field::ALBUM, 0x100}, {Field::ARTIST, 0x200}}},
};
// clang-format on

const char* field_text(const _obj_info* info, Field field) {
    switch (field) {
        case Field::ARTIST: return info->artist;
        case Field::ALBUM: return info->album;
        case Field::GENRE: return info->genre;
        case Field::YEAR: return info->year;
    }
    return nullptr;
}

const MenuLayout* layout_of(uint32_t menu_flags) {
    for (const MenuLayout& layout : MENU_LAYOUTS) {
        if (menu_flags & layout.type) return &layout;
    }
    return nullptr;
}

// True when the song stays out of the menu; logs why where that is of interest.
bool skips_menu(const MenuLayout& layout, const _obj_info* info) {
    switch (layout.skip) {
        case Skip::NEVER: return false;
        case Skip::ALWAYS: return true;
        case Skip::NO_ARTIST_OR_TITLE: return !info->artist || !info->title;
        case Skip::TITLE_MISSING_MARK:
            if (info->title && strcmp(info->title, MISSING_TEXT) == 0) {
                LIRAVA_LOG(queue_domain, 2, "Bad tags for %s\n", info->path.str().c_str());
                return true;
            }
            return false;
        case Skip::NO_FIRST_LEVEL:
            if (field_text(info, layout.levels[0].field)) return false;
            if (layout.type == MENU_GENRE)
                LIRAVA_LOG(queue_domain, 2, "Missing genre tag for %s\n", info->path.str().c_str());
            return true;
    }
    return true;
}

}  // namespace

uint32_t LiravaQueue::prefetch_filing(const _obj_info& record) {
    uint32_t hash = record.path.hash();
    CascadeLock guard(d_hash_mutex);
    d_hash.prefetch(hash);
    return hash;
}

int LiravaQueue::add_child_node(_obj_info* info, const char* playlist) {
    if (!info) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "add_child_node: NULL song record\n");
        return 0;
    }
    CascadeLock guard(d_mutex);
    if (playlist) return file_in_playlist(info, playlist);
    file_songs(&info, 1);
    return 1;
}

void LiravaQueue::add_child_nodes(_obj_info* const* infos, size_t count) {
    CascadeLock guard(d_mutex);
    // Outside a bulk each song is filed whole before the next, as
    // add_child_node files it.
    size_t step = d_bulk ? FILING_BATCH : 1;
    for (size_t first = 0; first < count; first += step)
        file_songs(infos + first, std::min(step, count - first));
}

bool LiravaQueue::claim_for_filing(_obj_info* info) {
    if (!info) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "add_child_node: NULL song record\n");
        return false;
    }
    if (info->flags & SONG_IN_LIBRARY) {
        LIRAVA_LOG(queue_domain, 6, "Song %s marked as already added to list\n",
                   printable(info->title));
        return false;
    }
    info->flags |= SONG_IN_LIBRARY;
    return true;
}

void LiravaQueue::file_songs(_obj_info* const* infos, size_t count) {
    _obj_info* songs[FILING_BATCH];
    size_t claimed = 0;
    for (size_t i = 0; i < count; i++) {
        if (claim_for_filing(infos[i])) songs[claimed++] = infos[i];
    }
    // Every menu's categories come first, then the entries: the parent each
    // entry is linked under is fetched meanwhile.
    MenuEntry places[QUEUE_MAX_MENUS][FILING_BATCH];
    for (long index = 0; index < d_num_menus; index++)
        place_in_menu(d_menus[index], songs, claimed, places[index]);
    for (size_t i = 0; i < claimed; i++) {
        for (long index = 0; index < d_num_menus; index++) {
            if (places[index][i].parent) __builtin_prefetch(places[index][i].parent);
        }
    }
    // The entries go song by song, as the songs came.
    for (size_t i = 0; i < claimed; i++) {
        for (long index = 0; index < d_num_menus; index++) {
            const MenuEntry& place = places[index][i];
            if (place.parent) file_entry(place.parent, songs[i], place.joined, d_bulk != nullptr);
        }
    }
}

void LiravaQueue::place_in_menu(_object* menu, _obj_info* const* infos, size_t count,
                                MenuEntry* places) {
    for (size_t i = 0; i < count; i++) places[i] = {};
    uint32_t menu_flags = node_flags_load(menu);
    const MenuLayout* layout = layout_of(menu_flags);
    if (!layout) {
        for (size_t i = 0; i < count; i++)
            LIRAVA_LOG(queue_domain, LOG_ALWAYS, "No support for menu type 0x%x\n",
                       menu_flags & MENU_TYPE_MASK);
        return;
    }
    for (size_t i = 0; i < count; i++) {
        const _obj_info* info = infos[i];
        if (skips_menu(*layout, info)) continue;
        if (layout->type == MENU_ALL_TRACKS) {
            places[i] = {menu, (d_mode & QUEUE_TITLE_FIRST)
                                   ? NODE_JOINED_TITLE | NODE_JOINED_TITLE_FIRST
                                   : NODE_JOINED_TITLE};
            continue;
        }
        if (layout->reports_bad_tags && (!info->artist || !info->album))
            LIRAVA_LOG(queue_domain, 2, "Bad tags for %s\n", info->path.str().c_str());
        places[i].parent = menu;
    }
    uint32_t hashes[FILING_BATCH];
    for (int level = 0; level < layout->num_levels; level++) {
        const Level& category = layout->levels[level];
        // In a bulk, each song's slot in the table, and the parent a new
        // category is linked under, are asked for before any is looked up.
        bool bulk = d_bulk != nullptr;
        for (size_t i = 0; i < count && bulk; i++) {
            const char* title = field_text(infos[i], category.field);
            if (!places[i].parent) continue;
            __builtin_prefetch(places[i].parent);
            hashes[i] = title ? folded_text_hash(title) : 0;
            if (title) d_bulk->prefetch(places[i].parent, hashes[i]);
        }
        for (size_t i = 0; i < count; i++) {
            if (!places[i].parent) continue;
            const char* title = field_text(infos[i], category.field);
            // Memory running out may end the bulk on the way.
            places[i].parent =
                bulk && d_bulk
                    ? match_in_bulk(places[i].parent, title, category.flags, true, hashes[i])
                    : match(places[i].parent, title, category.flags, true);
        }
    }
}

// Needs d_mutex.
bool LiravaQueue::file_entry(_object* parent, _obj_info* info, uint32_t joined, bool in_front) {
    // The record's texts are pooled already: the node shares the first.
    const char* title = (joined & NODE_JOINED_TITLE) && !(joined & NODE_JOINED_TITLE_FIRST)
                            ? info->artist.get()
                            : info->title.get();
    // A joined title shows a missing half as "[N/A]".
    _object* entry = (joined && !title) ? new_node(MISSING_TEXT, false, NODE_ENTRY | joined)
                                        : new_node(title, true, NODE_ENTRY | joined);
    if (!entry) return false;
    entry->info = info;
    if (!add_to_songlist(entry)) {
        free_node(entry);
        return false;
    }
    if (in_front) {
        link_in_front(parent, entry);
    } else {
        add_child(parent, entry);
    }
    return true;
}

// Needs d_mutex.
int LiravaQueue::file_in_playlist(_obj_info* info, const char* playlist) {
    _object* menu = get_playlist_head();
    if (!menu) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "No Playlist menu found!\n");
        return 0;
    }
    _object* list = match(menu, playlist, NODE_ENTRY);
    if (!list) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "Failed to allocate node for playlist\n");
        return 1;
    }
    if (is_on_list(list, info)) {
        LIRAVA_LOG(queue_domain, 5, "Attempted to add duplicate song to playlist %s\n",
                   info->path.str().c_str());
        // It is an entry of the playlist all the same. The database reader
        // clears the mark before filing each playlist copy of a record, and
        // a record left unmarked would lose its playlists at the next start.
        info->flags |= SONG_IN_PLAYLIST;
        return 1;
    }
    // Playlist entries read artist first whatever the mode.
    if (file_entry(list, info, NODE_JOINED_TITLE)) info->flags |= SONG_IN_PLAYLIST;
    return 1;
}

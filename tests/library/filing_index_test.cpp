// Large child lists are indexed, and the indexes must not change a single
// result: the library built by filing thousands of songs, interleaved with
// mode changes, deletions, moves and copies, must equal, level by level and
// message by message, the tree built by the plain walks over the child lists
// that a model written here performs.

#include <gtest/gtest.h>
#include <strings.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "diag/debug.h"
#include "library/library_text.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "library/queue.h"
#include "library_test_util.h"

namespace {

constexpr const char* MISSING = "[N/A]";
// Flags that filing does not decide: position and play-queue links.
constexpr uint32_t UNCOMPARED_FLAGS = NODE_FIRST_CHILD | NODE_QUEUED;

struct ModelNode {
    ModelNode(std::string title, uint32_t flags, _obj_info* info = nullptr)
        : title(std::move(title)), flags(flags), info(info) {}

    std::string title;
    uint32_t flags;
    _obj_info* info;
    std::vector<std::unique_ptr<ModelNode>> children;
};

uint32_t model_track(const ModelNode& node) {
    return node.info ? node.info->track & TRACK_NUMBER_MASK : 0;
}

std::string joined(const char* first, const char* second) {
    return std::string(first ? first : MISSING) + " / " + (second ? second : MISSING);
}

// The library as the plain walks build it: a new child goes in front of the
// first sibling it does not sort after, a category is the first child whose
// title equals ignoring case, and every message the walks print is noted.
class ModelLibrary {
  public:
    ModelNode head{"Music Library", NODE_CATEGORY};
    std::vector<ModelNode*> menus;  // in the order songs are filed under them
    bool ignore_case = false;
    bool title_first = false;
    std::string log;

    void add_menu(const char* name, uint32_t flags) {
        auto menu = std::make_unique<ModelNode>(name, flags);
        menus.push_back(menu.get());
        head.children.insert(head.children.begin(), std::move(menu));
    }

    void file(_obj_info* info) {
        if (info->flags & SONG_IN_LIBRARY) return;
        for (ModelNode* menu : menus) file_in_menu(*menu, info);
    }

    void file_in_playlist(_obj_info* info, const char* name) {
        ModelNode* menu = nullptr;
        for (ModelNode* candidate : menus)
            if (candidate->flags & MENU_PLAYLIST) menu = candidate;
        ModelNode* list = match(*menu, name, NODE_ENTRY);
        for (const auto& entry : list->children)
            if (entry->info == info) return;
        add_entry(*list, joined(info->artist, info->title).c_str(), info, NODE_JOINED_TITLE);
    }

    std::unique_ptr<ModelNode> allocate(const char* title, uint32_t flags) {
        if (!title) {
            log += "allocate_node: Invalid title pointer\n";
            title = MISSING;
        }
        return std::make_unique<ModelNode>(title, flags);
    }

    ModelNode* add_child(ModelNode& parent, std::unique_ptr<ModelNode> node) {
        size_t at = 0;
        for (; at < parent.children.size(); at++) {
            const ModelNode& cur = *parent.children[at];
            bool stop;
            if (parent.flags & NODE_TRACK_ORDER) {
                stop = model_track(cur) >= model_track(*node);
            } else if (parent.flags & NODE_ENTRY) {
                stop = false;
            } else if (ignore_case) {
                stop = strcasecmp(node->title.c_str(), cur.title.c_str()) <= 0;
            } else {
                stop = strcmp(node->title.c_str(), cur.title.c_str()) <= 0;
            }
            if (stop) break;
        }
        ModelNode* added = node.get();
        parent.children.insert(parent.children.begin() + at, std::move(node));
        return added;
    }

    ModelNode* match(ModelNode& parent, const char* title, uint32_t flags) {
        for (const auto& child : parent.children) {
            if (!title) {
                log += "match: Null search string!\n";
            } else if (strcasecmp(child->title.c_str(), title) == 0) {
                return child.get();
            }
        }
        return add_child(parent, allocate(title, flags));
    }

  private:
    void add_entry(ModelNode& parent, const char* title, _obj_info* info, uint32_t joined = 0) {
        std::unique_ptr<ModelNode> entry = allocate(title, NODE_ENTRY | joined);
        entry->info = info;
        add_child(parent, std::move(entry));
    }

    // The menu types the test files under, as the queue files them.
    void file_in_menu(ModelNode& menu, _obj_info* info) {
        if (menu.flags & MENU_PLAYLIST) return;
        if (menu.flags & MENU_ALL_TRACKS) {
            if (!info->artist || !info->title) return;
            std::string title =
                title_first ? joined(info->title, info->artist) : joined(info->artist, info->title);
            add_entry(
                menu, title.c_str(), info,
                title_first ? NODE_JOINED_TITLE | NODE_JOINED_TITLE_FIRST : NODE_JOINED_TITLE);
        } else if (menu.flags & MENU_ARTIST_ALBUM) {
            if (info->title && strcmp(info->title, MISSING) == 0) return;
            ModelNode* artist = match(menu, info->artist, 0x100);
            add_entry(*match(*artist, info->album, 0x200), info->title, info);
        } else if (menu.flags & MENU_ARTIST) {
            if (info->artist) add_entry(*match(menu, info->artist, 0x100), info->title, info);
        } else if (menu.flags & MENU_ALBUM) {
            if (info->album) add_entry(*match(menu, info->album, 0x200), info->title, info);
        }
    }
};

// Where the first difference between the queue's tree and the model's lies,
// or empty when they are equal.
std::string first_difference(const _object* parent, const ModelNode& model, const std::string& at) {
    size_t index = 0;
    const _object* child = parent->child;
    for (; child && index < model.children.size(); child = child->next, index++) {
        const ModelNode& expected = *model.children[index];
        std::string here = at + "/" + std::to_string(index);
        std::string title = node_title_text(child);
        if (expected.title != title)
            return here + ": title \"" + title + "\", expected \"" + expected.title + "\"";
        if ((node_flags_load(child) & ~UNCOMPARED_FLAGS) != (expected.flags & ~UNCOMPARED_FLAGS))
            return here + " (" + expected.title + "): flags differ";
        if (child->info != expected.info) return here + " (" + expected.title + "): record differs";
        std::string below = first_difference(child, expected, here + " " + expected.title);
        if (!below.empty()) return below;
    }
    if (child || index < model.children.size())
        return at + ": " + std::to_string(model.children.size()) + " children expected, " +
               (child ? "more" : "fewer") + " found";
    return "";
}

// A node of the queue's tree with its place in the model.
struct Place {
    _object* node;
    ModelNode* model_parent;
    size_t index;
    ModelNode& model() const { return *model_parent->children[index]; }
};

// Every node below the menus, paired with the model by position (the trees
// are equal when this runs, or the final comparison says where they part).
void collect_places(_object* parent, ModelNode& model, std::vector<Place>& out) {
    size_t index = 0;
    for (_object* child = parent->child; child && index < model.children.size();
         child = child->next, index++) {
        out.push_back({child, &model, index});
        collect_places(child, *model.children[index], out);
    }
}

// Every node below `parent`, paired with the model's node of the same title
// and record (the k-th of equal ones with the k-th): until a bulk ends, its
// lists are filed newest first, not in order, and equal children stand in
// the same order in both.
void collect_places_by_identity(_object* parent, ModelNode& model, std::vector<Place>& out) {
    using Identity = std::pair<std::string, const _obj_info*>;
    struct IdentityHash {
        size_t operator()(const Identity& identity) const {
            return std::hash<std::string>()(identity.first) ^
                   std::hash<const void*>()(identity.second);
        }
    };
    std::unordered_map<Identity, std::vector<size_t>, IdentityHash> in_model;
    for (size_t index = 0; index < model.children.size(); index++)
        in_model[{model.children[index]->title, model.children[index]->info}].push_back(index);
    std::unordered_map<Identity, size_t, IdentityHash> seen;
    for (_object* child = parent->child; child; child = child->next) {
        Identity identity{node_title_text(child), child->info.get()};
        const std::vector<size_t>& equal = in_model[identity];
        size_t nth = seen[identity]++;
        if (nth >= equal.size()) continue;  // the final comparison says where the trees part
        out.push_back({child, &model, equal[nth]});
        collect_places_by_identity(child, *model.children[equal[nth]], out);
    }
}

bool contains(const ModelNode& tree, const ModelNode* node) {
    if (&tree == node) return true;
    for (const auto& child : tree.children)
        if (contains(*child, node)) return true;
    return false;
}

std::unique_ptr<ModelNode> model_copy(const ModelNode& source) {
    auto copy = std::make_unique<ModelNode>(
        source.title, source.flags & ~(NODE_FIRST_CHILD | NODE_PLAYING), source.info);
    for (const auto& child : source.children) copy->children.push_back(model_copy(*child));
    return copy;
}

void collect_model_entries(const ModelNode& parent, std::vector<_obj_info*>& out) {
    for (const auto& child : parent.children) {
        if (!child->children.empty()) {
            collect_model_entries(*child, out);
        } else if ((child->flags & NODE_ENTRY) && child->info) {
            out.push_back(child->info);
        }
    }
}

// A text from a small alphabet, so that equal titles and case variants are
// frequent; sometimes missing, sometimes the missing-text mark itself, and
// often behind a long prefix in varying case (bytes above 0x7f included), so
// that titles agree in their first eight or twelve bytes, or differ only at
// the seventh or eighth (or eleventh, twelfth, fifteenth, sixteenth), or end
// there.
const char* random_text(std::mt19937& random, const char* letters, int max_length,
                        std::string& storage) {
    static const char* const PREFIXES[] = {
        "Prefix ",           "PREFIX ",         "prefix\xe9",         "Prefi",
        "Prefix x",          "prefix X",        "Prefix and\xe9",     "Prefix and ",
        "Prefix and more x", "PREFIX AND MORE", "Prefix and more\xe9"};
    int draw = static_cast<int>(random() % 100);
    if (draw < 4) return nullptr;
    if (draw < 6) return draw == 4 ? MISSING : "[n/a]";
    storage.clear();
    if (draw < 40) storage = PREFIXES[random() % std::size(PREFIXES)];
    int length = 1 + static_cast<int>(random() % max_length);
    for (int i = 0; i < length; i++) storage += letters[random() % strlen(letters)];
    return storage.c_str();
}

// The lines of `text`, sorted.
std::vector<std::string> sorted_lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    std::sort(lines.begin(), lines.end());
    return lines;
}

// The steps of a sequence filed in bulk (begin_bulk_filing to
// end_bulk_filing), or none. Bulk filing is what the database load does: it
// files songs, onto playlists too, while a user may delete, move and copy
// nodes and change the modes, each of which ends the bulk first.
struct BulkSteps {
    int from = -1;
    int to = -1;
    int edits_from = -1;  // before this step, the bulk only files
    // Songs filed during the bulk go in batches (add_child_nodes) of up to
    // twice the queue's own batch, each filed before anything else happens.
    bool batched = false;
    bool holds(int step) const { return step >= from && step < to; }
    bool files_only(int step) const { return holds(step) && step < edits_from; }
};

// Files `steps` operations from a seeded generator into a library and the
// model, then compares the two.
void run_sequence(unsigned seed, int steps, BulkSteps bulk = {}) {
    SCOPED_TRACE("seed " + std::to_string(seed) + ", bulk steps " + std::to_string(bulk.from) +
                 " to " + std::to_string(bulk.to) + ", edits from " +
                 std::to_string(bulk.edits_from) + (bulk.batched ? ", batched" : ""));
    ScopedTextPool pool;
    LiravaDebug::debug_flag = 0;
    std::mt19937 random(seed);
    LiravaQueue queue("Music Library", QUEUE_REPEAT);
    FreeRecordsAtEnd records_go(queue);
    ModelLibrary model;

    const uint32_t menus[] = {MENU_PLAYLIST, MENU_ARTIST_ALBUM, MENU_ARTIST, MENU_ALBUM,
                              MENU_ALL_TRACKS};
    for (uint32_t type : menus) {
        std::string name = "Menu " + std::to_string(type);
        queue.add_menu_node(name.c_str(), type | NODE_CATEGORY);
        model.add_menu(name.c_str(), type | NODE_CATEGORY);
    }
    model.ignore_case = random() % 2;
    model.title_first = random() % 2;
    queue.set_ignore_case(model.ignore_case);
    queue.set_all_tracks_display_mode(model.title_first);

    const char* const PLAYLISTS[] = {"Mix", "mix", "MIX", "Road"};
    std::vector<_obj_info*> records;
    std::vector<_obj_info*> batch;
    size_t batch_size = 1;
    auto file_batch = [&] {
        queue.add_child_nodes(batch.data(), batch.size());
        batch.clear();
        batch_size = 1 + random() % (2 * LiravaQueue::FILING_BATCH);
    };
    testing::internal::CaptureStdout();
    for (int step = 0; step < steps; step++) {
        if (step == bulk.to) file_batch();
        if (step == bulk.from) queue.begin_bulk_filing();
        if (step == bulk.to) queue.end_bulk_filing();
        int draw = static_cast<int>(random() % 1000);
        // Only the queue's own filing adds to its lists while a bulk lasts.
        if ((bulk.files_only(step) && draw >= 900) || (bulk.holds(step) && draw >= 985)) continue;
        if (draw >= 820 || !bulk.batched || !bulk.holds(step)) file_batch();
        if (draw < 820) {
            std::string path = "/music/" + std::to_string(step) + ".mp3";
            std::string artist, album, title, genre;
            SongTexts texts{path.c_str()};
            texts.artist = random_text(random, "aAbBcC", 3, artist);
            texts.album = random_text(random, "xXyY", 2, album);
            texts.title = random_text(random, "aAbB", 2, title);
            texts.track = static_cast<uint32_t>(random() % 5) | TRACK_PLAY_COUNT_ONE;
            _obj_info* info = make_song(queue, texts);
            ASSERT_NE(info, nullptr);
            records.push_back(info);
            model.file(info);
            if (bulk.batched && bulk.holds(step)) {
                batch.push_back(info);
                if (batch.size() >= batch_size) file_batch();
            } else {
                queue.add_child_node(info, nullptr);
            }
        } else if (draw < 900) {
            // A song, new or filed before, onto a playlist.
            _obj_info* info = records.empty() ? nullptr : records[random() % records.size()];
            if (!info) continue;
            const char* name = PLAYLISTS[random() % 4];
            model.file_in_playlist(info, name);
            queue.add_child_node(info, name);
        } else if (draw < 910) {
            model.ignore_case = !model.ignore_case;
            queue.set_ignore_case(model.ignore_case);
        } else if (draw < 915) {
            model.title_first = !model.title_first;
            queue.set_all_tracks_display_mode(model.title_first);
        } else {
            std::vector<Place> places;  // the menus first, then everything below them
            _object* menu = queue.d_head.child;
            for (size_t m = 0; menu && m < model.head.children.size(); menu = menu->next, m++)
                places.push_back({menu, &model.head, m});
            size_t num_menus = places.size();
            for (size_t m = 0; m < num_menus; m++) {
                if (bulk.holds(step)) {
                    collect_places_by_identity(places[m].node, places[m].model(), places);
                } else {
                    collect_places(places[m].node, places[m].model(), places);
                }
            }
            if (places.size() == num_menus || records.empty()) continue;
            const Place& place = places[random() % places.size()];
            const Place& other = places[num_menus + random() % (places.size() - num_menus)];
            if (draw < 940) {
                // Deletion of an entry or a category (the menus stay: songs are filed by them).
                model.log += "internal delete node...\nrenumber song list...\n";
                auto& siblings = other.model_parent->children;
                siblings.erase(siblings.begin() + other.index);
                queue.delete_node(other.node);
            } else if (draw < 970) {
                bool down = random() % 2;
                auto& siblings = other.model_parent->children;
                if (!down && other.index > 0) {
                    std::swap(siblings[other.index], siblings[other.index - 1]);
                } else if (down && other.index + 1 < siblings.size()) {
                    std::swap(siblings[other.index], siblings[other.index + 1]);
                }
                queue.move_node(other.node, down);
            } else if (draw < 985) {
                // A copy appended to a parent (not below the copied node)
                // leaves that list out of order.
                if (place.node->info || contains(other.model(), &place.model())) continue;
                place.model().children.push_back(model_copy(other.model()));
                queue.copy_child_node(place.node, other.node);
            } else {
                // Categories and nodes put straight under any parent, most
                // often a menu (the long lists), so that lists mix categories
                // and entries in every order.
                const Place& parent = random() % 2 ? places[random() % num_menus] : place;
                std::string text;
                const char* title = random_text(random, "aAbBcC", 2, text);
                const uint32_t FLAGS[] = {NODE_CATEGORY, NODE_TRACK_ORDER, NODE_ENTRY};
                uint32_t flags = FLAGS[random() % 3];
                std::lock_guard<LiravaQueue> guard(queue);
                if (random() % 2) {
                    model.match(parent.model(), title, flags);
                    queue.match(parent.node, title, flags);
                } else {
                    _obj_info* info = records[random() % records.size()];
                    std::unique_ptr<ModelNode> node = model.allocate(title, flags);
                    node->info = info;
                    model.add_child(parent.model(), std::move(node));
                    _object* added = queue.allocate_node(title, flags);
                    added->info = info;
                    queue.add_child(parent.node, added);
                }
            }
        }
    }
    file_batch();
    std::string printed = testing::internal::GetCapturedStdout();

    EXPECT_EQ(first_difference(&queue.d_head, model.head, ""), "");
    // Filed in batches, a song's messages may come among another's.
    if (bulk.batched) {
        EXPECT_EQ(sorted_lines(printed), sorted_lines(model.log)) << "the messages differ";
    } else {
        EXPECT_TRUE(printed == model.log) << "the messages differ";
    }
    expect_links_consistent(queue);
    queue.sort_songs();
    std::vector<_obj_info*> expected_songs;
    collect_model_entries(model.head, expected_songs);
    std::vector<_obj_info*> songs;
    for (_object* entry : song_list(queue)) songs.push_back(entry->info);
    EXPECT_EQ(songs, expected_songs);
}

TEST(FilingIndex, LibraryEqualsThePlainWalksOverRandomFiling) {
    for (unsigned seed = 1; seed <= 8; seed++) run_sequence(seed, 4000);
}

// Filing in bulk finds categories in its own table and sorts every list once
// at the end (or at the first edit), into the order filing one by one gives,
// indexing the long ones for the filing that follows. A bulk begun on menus
// that have entries files one by one.
TEST(FilingIndex, BulkFilingEqualsThePlainWalks) {
    for (unsigned seed = 1; seed <= 4; seed++) run_sequence(seed, 4000, {0, 3000, 3000});
    for (unsigned seed = 5; seed <= 8; seed++) run_sequence(seed, 4000, {0, 3000, 1500});
    for (unsigned seed = 9; seed <= 10; seed++) run_sequence(seed, 3000, {500, 2000, 500});
    // Songs filed a batch at a time, a menu level at a time across the batch.
    for (unsigned seed = 11; seed <= 14; seed++) run_sequence(seed, 4000, {0, 3000, 3000, true});
    for (unsigned seed = 15; seed <= 16; seed++) run_sequence(seed, 4000, {0, 3000, 1500, true});
}

}  // namespace

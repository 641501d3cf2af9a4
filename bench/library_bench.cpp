// Filing a library as the scanner does: records found or created by path,
// their texts pooled, each song filed under the four default menus (a few
// also under a playlist), then the song list sorted. Reports the time and the
// heap memory per song.
//
// Usage: library_bench [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "diag/debug.h"
#include "library/library_text.h"
#include "library/queue.h"

namespace {

constexpr int GENRES = 20;
constexpr int PLAYLISTS = 10;
constexpr int PLAYLIST_EVERY = 50;  // one song in fifty is also on a playlist

const char* const WORDS[] = {"love",  "night", "blue", "river",  "heart",  "fire",   "dream",
                             "light", "rain",  "road", "summer", "shadow", "golden", "dance",
                             "wild",  "home",  "city", "moon",   "stone",  "time"};

// `count` words joined by spaces, from a seeded generator.
std::string phrase(std::mt19937& random, int count) {
    std::string text;
    for (int i = 0; i < count; i++) {
        if (i) text += ' ';
        text += WORDS[random() % (sizeof(WORDS) / sizeof(WORDS[0]))];
    }
    text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// The texts of a library of `songs` songs: about ten songs an album, four
// albums an artist, twenty genres, titles of two to five words.
struct LibraryTexts {
    std::vector<std::string> path, artist, album, title, genre, year;
    std::vector<uint32_t> track;

    explicit LibraryTexts(int songs) {
        std::mt19937 random(songs);
        int albums = songs / 10 > 0 ? songs / 10 : 1;
        int artists = songs / 40 > 0 ? songs / 40 : 1;
        std::vector<std::string> artist_names, album_names;
        for (int i = 0; i < artists; i++)
            artist_names.push_back(phrase(random, 1 + random() % 3) + " " + std::to_string(i));
        for (int i = 0; i < albums; i++)
            album_names.push_back(phrase(random, 1 + random() % 4) + " " + std::to_string(i));
        for (int i = 0; i < songs; i++) {
            int album_index = static_cast<int>(random() % albums);
            int artist_index = album_index % artists;  // an album belongs to one artist
            title.push_back(phrase(random, 2 + random() % 4));
            artist.push_back(artist_names[artist_index]);
            album.push_back(album_names[album_index]);
            genre.push_back("Genre " + std::to_string(album_index % GENRES));
            year.push_back(std::to_string(1960 + album_index % 60));
            track.push_back(1 + random() % 12);
            path.push_back("/mnt/smb/Music/" + artist.back() + "/" + album.back() + "/" +
                           std::to_string(track.back()) + " " + title.back() + ".mp3");
        }
    }

    // The bytes of the distinct texts with their NULs: what the pool must hold
    // at the least, the yardstick for the memory per song.
    size_t distinct_bytes() const {
        std::set<std::string> distinct;
        for (const auto* field : {&path, &artist, &album, &title, &genre, &year})
            distinct.insert(field->begin(), field->end());
        size_t total = 0;
        for (const std::string& text : distinct) total += text.size() + 1;
        return total;
    }
};

size_t heap_in_use() {
    return mallinfo2().uordblks;
}

void collect_record(_obj_info* info, void* user) {
    static_cast<std::vector<_obj_info*>*>(user)->push_back(info);
}

void BM_FileLibrary(benchmark::State& state) {
    const int songs = static_cast<int>(state.range(0));
    LibraryTexts texts(songs);
    LiravaDebug::debug_flag = 0;
    size_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto texts_pool = std::make_unique<ScopedTextPool>();
        size_t before = heap_in_use();
        auto queue = std::make_unique<LiravaQueue>("Music Library", QUEUE_REPEAT);
        queue->add_menu_node("Playlists", MENU_PLAYLIST | NODE_CATEGORY);
        queue->add_menu_node("Artist/Album", MENU_ARTIST_ALBUM | NODE_CATEGORY);
        queue->add_menu_node("Genre/Artist/Album", MENU_GENRE_ARTIST_ALBUM | NODE_CATEGORY);
        queue->add_menu_node("All Tracks", MENU_ALL_TRACKS | NODE_CATEGORY);
        state.ResumeTiming();

        LiravaStringHash& pool = texts_pool->pool();
        for (int i = 0; i < songs; i++) {
            _obj_info* info = queue->alloc_song_info(texts.path[i].c_str());
            info->artist = pool.alloc_string(texts.artist[i].c_str());
            info->album = pool.alloc_string(texts.album[i].c_str());
            info->title = pool.alloc_string(texts.title[i].c_str());
            info->genre = pool.alloc_string(texts.genre[i].c_str());
            info->year = pool.alloc_string(texts.year[i].c_str());
            info->track = texts.track[i];
            queue->add_child_node(info, nullptr);
            if (i % PLAYLIST_EVERY == 0) {
                queue->add_child_node(info, ("Playlist " + std::to_string(i % PLAYLISTS)).c_str());
            }
        }
        queue->sort_songs();

        state.PauseTiming();
        bytes = heap_in_use() - before;
        std::vector<_obj_info*> records;
        queue->enumerate_records(collect_record, &records);
        for (_obj_info* info : records) queue->delete_song_info(info);
        queue.reset();
        texts_pool.reset();
        state.ResumeTiming();
    }
    state.counters["time_per_song"] = benchmark::Counter(
        songs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["bytes_per_song"] = static_cast<double>(bytes) / songs;
    state.counters["text_bytes_per_song"] = static_cast<double>(texts.distinct_bytes()) / songs;
}

BENCHMARK(BM_FileLibrary)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

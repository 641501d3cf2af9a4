// Writes a song database of N songs in the documented file format (version
// 0x306, little-endian), as a scan of a large library would leave it: every
// song in the library, type MP3, with realistic texts. The files it names need
// not exist: a start with -n reads only the database.
//
// Usage: make_db OUTPUT SONGS MUSIC_ROOT [ARTISTS ALBUMS]
// Without ARTISTS and ALBUMS: ten songs an album, four albums an artist.
// With them: the songs spread evenly over ALBUMS albums, and those over
// ARTISTS artists (20000 80000 is a library shaped like a real one).

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr uint32_t VERSION = 0x306;
constexpr uint32_t IN_LIBRARY = 0x1000000;
constexpr uint32_t MP3_CODE = 3504;
constexpr int SONGS_PER_ALBUM = 10;
constexpr int ALBUMS_PER_ARTIST = 4;
constexpr int GENRES = 148;

void put_le(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
}

std::string record(const std::string (&texts)[7], uint32_t track, uint32_t duration) {
    std::string fixed, block;
    put_le(fixed, IN_LIBRARY | MP3_CODE, 4);
    put_le(fixed, track, 4);
    put_le(fixed, duration, 4);
    for (const std::string& text : texts) {
        put_le(fixed, text.empty() ? 0 : static_cast<uint32_t>(text.size() + 1), 2);
        if (!text.empty()) block += text + std::string(1, '\0');
    }
    put_le(fixed, 0, 2);
    block += std::string(2, '\0');
    int32_t sum = 0;
    for (char c : block) sum += static_cast<signed char>(c);
    put_le(fixed, static_cast<uint32_t>(sum), 4);
    return fixed + block;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        fprintf(stderr, "usage: %s OUTPUT SONGS MUSIC_ROOT [ARTISTS ALBUMS]\n", argv[0]);
        return 2;
    }
    long songs = strtol(argv[2], nullptr, 10);
    long artists = argc == 6 ? strtol(argv[4], nullptr, 10) : 0;
    long albums = argc == 6 ? strtol(argv[5], nullptr, 10) : 0;
    if (argc == 6 && (artists <= 0 || albums < artists || albums > songs)) {
        fprintf(stderr, "%s: need 0 < ARTISTS <= ALBUMS <= SONGS\n", argv[0]);
        return 2;
    }
    std::string root = argv[3];
    FILE* out = fopen(argv[1], "wb");
    if (!out || songs <= 0) {
        perror(argv[1]);
        return 1;
    }
    std::string header;
    put_le(header, VERSION, 4);
    put_le(header, static_cast<uint32_t>(songs), 4);
    fwrite(header.data(), 1, header.size(), out);
    for (long i = 0; i < songs; ++i) {
        long album = i / SONGS_PER_ALBUM;
        long artist = album / ALBUMS_PER_ARTIST;
        int track = static_cast<int>(i % SONGS_PER_ALBUM) + 1;
        if (albums) {
            album = i * albums / songs;
            artist = album * artists / albums;
            track = static_cast<int>(i - (album * songs + albums - 1) / albums) + 1;
        }
        std::string artist_name = "Artist " + std::to_string(artist);
        std::string album_name = "Album " + std::to_string(album) + " of " + artist_name;
        std::string title = "Song " + std::to_string(i) + " of the long night";
        char file_name[64];
        snprintf(file_name, sizeof(file_name), "%02d-%s.mp3", track, title.c_str());
        std::string texts[7] = {artist_name,
                                album_name,
                                title,
                                "Genre " + std::to_string(artist % GENRES),
                                std::to_string(1960 + artist % 60),
                                root + "/" + artist_name + "/" + album_name + "/" + file_name,
                                ""};
        std::string bytes = record(texts, static_cast<uint32_t>(track), 180000 + i % 60000);
        fwrite(bytes.data(), 1, bytes.size(), out);
    }
    if (fclose(out) != 0) {
        perror(argv[1]);
        return 1;
    }
    printf("wrote %ld songs to %s\n", songs, argv[1]);
    return 0;
}

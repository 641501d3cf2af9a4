// Loading a song's cover art: its ID3v2 picture, another tag's embedded
// picture, its cover-art file or the default image, in that order.

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "diag/log.h"
#include "platform/core/cascade_file.h"
#include "platform/core/cascade_memory_stream.h"
#include "tags/coverart.h"
#include "tags/id3/id3_parse.h"
#include "tags/jpeg_zone.h"
#include "tags/tag_processor.h"

namespace {

// The zone every instance decodes through: opened by the first instance,
// closed with the last (the handle is shared, so one instance going must not
// close it under the others).
CascadeMutex art_sm_lock;
CascadeSharedMemZone art_sm GUARDED_BY(art_sm_lock);
long initialized GUARDED_BY(art_sm_lock) = 0;
long instances GUARDED_BY(art_sm_lock) = 0;

// A target made afresh as a black ART_SIDE square.
void create_art(CascadePixels* target) {
    target->Create({LiravaCoverArt::ART_SIDE, LiravaCoverArt::ART_SIDE});
}

// Decodes the picture that `tags` knows by its place in `stream` (a FLAC
// PICTURE block) from memory; false when there is none or it does not load.
bool load_located_picture(CascadeStream* stream, const TagProcessor& tags, CascadePixels* target) {
    TagPictureLocation location;
    std::vector<unsigned char> bytes;
    if (!tags.GetPictureLocation(&location) ||
        !TagProcessor::ReadPictureBytes(stream, location, &bytes))
        return false;
    if (location.type == TAG_IMAGE_PNG) return target->CreateFromPng(bytes.data(), bytes.size());
    CascadeMemoryStream memory;
    if (!memory.AttachMemory(bytes.data(), bytes.size())) return false;
    create_art(target);
    return LiravaCoverArt::load_jpg(&memory, target);
}

}  // namespace

LiravaCoverArt::LiravaCoverArt() {
    CascadeLock guard(art_sm_lock);
    ++instances;
    if (initialized) return;
    if (art_sm.Open(ZONE_NAME, ZONE_SIZE, true)) {
        initialized = 1;
    } else {
        LIRAVA_LOG(tags_domain, LOG_ALWAYS, "Failed to open shared memory zone for cover art!\n");
    }
}

LiravaCoverArt::~LiravaCoverArt() {
    CascadeLock guard(art_sm_lock);
    if (--instances > 0) return;
    art_sm.Close();
    initialized = 0;
}

void LiravaCoverArt::set_image_dir(const char* directory) {
    CascadeLock guard(d_default_mutex);
    d_image_dir = directory ? directory : "";
}

bool LiravaCoverArt::load_jpg(CascadeStream* stream, CascadePixels* target) {
    JpegZoneResult result;
    {
        CascadeLock guard(art_sm_lock);
        result = load_jpeg_through_zone(art_sm, stream, target, JpegShape::KEEP_SHAPE);
    }
    switch (result) {
        case JpegZoneResult::LOADED: return true;
        case JpegZoneResult::INIT_FAILED:
            LIRAVA_LOG(tags_domain, 5, "Failed to initialize jpeg.\n");
            return false;
        case JpegZoneResult::LOCK_FAILED:
            LIRAVA_LOG(tags_domain, 2, "Unable to lock shared memory zone\n");
            return false;
        case JpegZoneResult::DECODE_FAILED:
            LIRAVA_LOG(tags_domain, 2, "GetBitmapData returned false, something is wrong!\n");
            return false;
    }
    return false;
}

void LiravaCoverArt::get_album_art(const _obj_info* song, CascadePixels* target) {
    if (!target) return;
    find_album_art(song, target);
    // Pictures come at their own size and shape; the frame shows ART_SIDE
    // square, a picture of another shape centred in it.
    target->FitInto({ART_SIDE, ART_SIDE});
}

void LiravaCoverArt::find_album_art(const _obj_info* song, CascadePixels* target) {
    if (song && (song->flags & SONG_ART_ID3)) {
        target->Destroy();
        LIRAVA_LOG(tags_domain, 5, "Attempting to load ID3 embedded artwork.\n");
        create_art(target);
        if (LiravaID3::get_id3_artwork(song, target)) {
            LIRAVA_LOG(tags_domain, 5, "Loaded.\n");
            return;
        }
        LIRAVA_LOG(tags_domain, 5, "Loading embedded artwork failed.\n");
    }
    if (song && (song->flags & SONG_ART_TAG)) {
        LIRAVA_LOG(tags_domain, 5, "Attempting to load embedded artwork.\n");
        target->Destroy();
        CascadeFileStream stream;
        TagProcessor tags;
        if (song->path && stream.Open(song->path.str().c_str())) {
            // A FLAC file whose comment names nothing still has its pictures.
            bool read = tags.SetInputStream(&stream) != 0;
            if (load_located_picture(&stream, tags, target) || (read && tags.GetArtwork(target))) {
                LIRAVA_LOG(tags_domain, 5, "Loaded.\n");
                return;
            }
        }
    }
    if (song && (song->flags & SONG_ART_FILE_MASK) && load_art_file(song, target)) return;
    load_default(target);
}

bool LiravaCoverArt::load_art_file(const _obj_info* song, CascadePixels* target) {
    target->Destroy();
    const int index =
        static_cast<int>((song->flags & SONG_ART_FILE_MASK) >> SONG_ART_FILE_SHIFT) - 1;
    std::unique_ptr<char, decltype(&free)> path(cover_art_file(song, index), free);
    if (!path) return false;
    if (index >= d_num_jpeg_names) {
        LIRAVA_LOG(tags_domain, 2, "Getting PNG album cover %s\n", path.get());
        if (target->CreateFromPngFile(path.get())) return true;
        LIRAVA_LOG(tags_domain, LOG_ALWAYS, "Failed to create bitmap from %s\n", path.get());
        return false;
    }
    LIRAVA_LOG(tags_domain, 2, "Getting JPEG album cover %s\n", path.get());
    create_art(target);
    CascadeFileStream stream;
    if (!stream.Open(path.get())) {
        LIRAVA_LOG(tags_domain, LOG_ALWAYS, "get_cover_art: Failed to open %s\n", path.get());
        return false;
    }
    if (load_jpg(&stream, target)) return true;
    LIRAVA_LOG(tags_domain, LOG_ALWAYS, "get_cover_art: Failed to load %s\n", path.get());
    return false;
}

void LiravaCoverArt::load_default(CascadePixels* target) {
    CascadeLock guard(d_default_mutex);
    if (!d_default_loaded) {
        std::string path = d_image_dir + DEFAULT_IMAGE;
        if (d_default_image.CreateFromPngFile(path.c_str())) {
            d_default_loaded = 1;
        } else {
            LIRAVA_LOG(tags_domain, LOG_ALWAYS, "Failed to create bitmap for no_cover.png\n");
        }
    }
    LIRAVA_LOG(tags_domain, 2, "Loading default image\n");
    target->Destroy();
    create_art(target);
    if (d_default_loaded) target->Blend({0, 0}, d_default_image);
}

// The tag processor's embedded pictures: the tag read again so that its
// reader writes the picture file, and the file loaded into a bitmap.

#include <unistd.h>

#include "platform/cascade_file.h"
#include "platform/cascade_memory_stream.h"
#include "platform/cascade_mutex.h"
#include "platform/cascade_shared_mem_zone.h"
#include "tags/jpeg_zone.h"
#include "tags/tag_processor.h"

namespace {

// The picture files are one pair for the process: whoever writes one holds
// this until it has read it back and deleted it.
CascadeMutex g_picture_files_lock;

// The zone the tag processor decodes through (shared with the cover-art
// loader's, by name).
constexpr const char* ZONE_NAME = "album_art";

// Puts the picture switch back as it was when the object goes.
class ProcessImageRestore {
  public:
    explicit ProcessImageRestore(TagProcessor& tags)
        : d_tags(tags), d_was(tags.GetProcessImageEnabled() != 0) {}
    ~ProcessImageRestore() { d_tags.SetProcessImage(d_was); }
    ProcessImageRestore(const ProcessImageRestore&) = delete;
    ProcessImageRestore& operator=(const ProcessImageRestore&) = delete;

  private:
    TagProcessor& d_tags;
    bool d_was;
};

}  // namespace

bool TagProcessor::SetImageScaleDimensions(CascadeDims size) {
    if (size.width < 1 || size.height < 1 || size.width > TAG_ART_MAX_SCALE ||
        size.height > TAG_ART_MAX_SCALE)
        return false;
    d_scale_width = static_cast<unsigned long>(size.width);
    d_scale_height = static_cast<unsigned long>(size.height);
    return true;
}

bool TagProcessor::LoadJPGIntoBitmap(CascadeStream* stream, CascadePixels* target) {
    const CascadeDims size = GetImageScaleDimensions();
    if (!target || !target->Create(size)) return false;
    CascadeSharedMemZone zone;
    if (!zone.Open(ZONE_NAME, static_cast<size_t>(size.width) * size.height * 4, true))
        return false;
    return load_jpeg_through_zone(zone, stream, target) == JpegZoneResult::LOADED;
}

bool TagProcessor::ReadPictureBytes(CascadeStream* stream, const TagPictureLocation& location,
                                    std::vector<unsigned char>* bytes) {
    bytes->clear();
    if (!stream || location.size == 0 || location.size > TAG_PICTURE_MAX_BYTES) return false;
    const uint64_t length = stream->GetLength();
    if (location.offset > length || location.size > length - location.offset) return false;
    bytes->resize(static_cast<size_t>(location.size));
    if (!stream->Seek(location.offset) ||
        stream->Read(bytes->data(), bytes->size()) != bytes->size()) {
        bytes->clear();
        return false;
    }
    return true;
}

bool TagProcessor::GetArtwork(CascadePixels* target) {
    if (!target || !d_valid || !d_has_image) return false;
    if (d_has_vorbis && load_vorbis_picture(target)) return true;
    TagPictureLocation location;
    if (GetPictureLocation(&location)) {
        std::vector<unsigned char> bytes;
        if (!ReadPictureBytes(d_input, location, &bytes)) return false;
        if (location.type == TAG_IMAGE_PNG)
            return target->CreateFromPng(bytes.data(), bytes.size());
        CascadeMemoryStream memory;
        return memory.AttachMemory(bytes.data(), bytes.size()) &&
               LoadJPGIntoBitmap(&memory, target);
    }
    ProcessImageRestore restore(*this);
    // The format flags go too: the MP4 walk ends at once while d_has_mp4 is
    // set, and would never reach the picture.
    d_valid = 0;
    d_has_ape = d_has_id3v1 = d_has_vorbis = d_has_mp4 = d_has_asf = 0;
    d_process_image = 1;

    CascadeLock guard(g_picture_files_lock);
    // A file left by an earlier load that failed must not pass for this one.
    for (long type : {TAG_IMAGE_PNG, TAG_IMAGE_JPEG})
        if (const char* path = PictureFilePath(type)) unlink(path);
    if (!CheckForQTTags()) {
        if (CheckForAPETags()) {
            if (!Read_APE_Tags()) return false;
        } else if (!CheckForASFTags() || !Read_ASF_Tags()) {
            return false;
        }
    }

    const char* path = PictureFilePath(d_image_type);
    if (!path) return false;
    CascadeFile file;
    file.SetName(path);
    bool loaded = false;
    if (d_image_type == TAG_IMAGE_PNG) {
        loaded = target->CreateFromPngFile(path);
    } else {
        CascadeFileStream stream;
        if (stream.Open(file)) loaded = LoadJPGIntoBitmap(&stream, target);
    }
    file.Delete();
    return loaded;
}

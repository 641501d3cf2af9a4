#pragma once
// The picture files the tag readers write (into the process's own picture
// directory), as the tests look at them.

#include <unistd.h>

#include <optional>
#include <string>

#include "tags/tag_processor.h"
#include "tests/support/temp_dir.h"

// Removes the picture files, so that a test starts without them.
inline void remove_picture_files() {
    for (long type : {TAG_IMAGE_PNG, TAG_IMAGE_JPEG})
        if (const char* path = TagProcessor::PictureFilePath(type)) unlink(path);
}

// What the picture file of `type` holds, or nullopt when there is none.
inline std::optional<std::string> picture_file(long type) {
    const char* path = TagProcessor::PictureFilePath(type);
    if (!path || access(path, F_OK) != 0) return std::nullopt;
    return read_file(path);
}

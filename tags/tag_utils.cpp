// The tag processor's shared tools: integers read byte by byte, tag and text
// matching, bounded text copies, stream steps and the temporary picture files.

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/core/utf8_text.h"
#include "tags/byte_order.h"
#include "tags/tag_processor.h"

namespace {

// Pieces in which a picture is copied from the stream to its file.
constexpr size_t PICTURE_COPY_PIECE = 8192;

// The picture file names inside the picture directory.
constexpr const char* PNG_PICTURE = "albumart.png";
constexpr const char* JPEG_PICTURE = "albumart.jpg";

const char* picture_file_name(long image_type) {
    return image_type == TAG_IMAGE_PNG    ? PNG_PICTURE
           : image_type == TAG_IMAGE_JPEG ? JPEG_PICTURE
                                          : nullptr;
}

// The process's private directory for picture files, "" when it cannot be
// made. Made on first use under $TMPDIR (/tmp without it) with mode 0700, and
// removed with its pictures when the program exits.
std::string g_picture_directory;

void remove_picture_directory() {
    for (const char* name : {PNG_PICTURE, JPEG_PICTURE})
        unlink((g_picture_directory + "/" + name).c_str());
    rmdir(g_picture_directory.c_str());
}

const std::string& picture_directory() {
    static std::once_flag made;
    std::call_once(made, [] {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/lirava-XXXXXX";
        if (!mkdtemp(pattern.data())) return;  // mode 0700
        g_picture_directory = pattern;
        atexit(remove_picture_directory);
    });
    return g_picture_directory;
}

// Writes all `size` bytes; false on any failure.
bool write_all(int fd, const unsigned char* data, size_t size) {
    while (size > 0) {
        ssize_t written = write(fd, data, size);
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

unsigned TagProcessor::ReadLE16(const unsigned char* p) {
    return read_le16(p);
}

unsigned long TagProcessor::ReadLE24(const unsigned char* p) {
    return static_cast<unsigned long>(p[0]) | (static_cast<unsigned long>(p[1]) << 8) |
           (static_cast<unsigned long>(p[2]) << 16);
}

unsigned long TagProcessor::ReadLE32(const unsigned char* p) {
    return read_le32(p);
}

uint64_t TagProcessor::ReadLE64(const unsigned char* p) {
    return read_le64(p);
}

unsigned long TagProcessor::ReadBE24(const unsigned char* p) {
    return read_be24(p);
}

bool TagProcessor::MatchTag(const unsigned char* data, const char* text, unsigned char n) {
    return memcmp(data, text, n) == 0;
}

bool TagProcessor::MatchTagIgnoreCase(const unsigned char* data, const char* text,
                                      unsigned char n) {
    return strncasecmp(reinterpret_cast<const char*>(data), text, n) == 0;
}

void TagProcessor::memcpy_crop(char* dst, const unsigned char* src, unsigned n) {
    store_text(dst, static_cast<size_t>(n) + 1,
               utf8_validated(reinterpret_cast<const char*>(src), n));
}

void TagProcessor::store_text(char* dst, size_t capacity, const std::string& text) {
    if (capacity == 0) return;
    utf8_copy_limited(dst, capacity, text);
    size_t length = strlen(dst);
    while (length > 0 && dst[length - 1] == ' ') --length;
    dst[length] = '\0';
}

bool TagProcessor::read_utf16le_text(size_t size, std::string* text) {
    std::string bytes(size, '\0');
    if (!ReadExact(bytes.data(), size)) return false;
    *text = utf8_from_utf16(reinterpret_cast<const unsigned char*>(bytes.data()), size,
                            Utf16Order::LITTLE);
    return true;
}

bool TagProcessor::ReadExact(void* buffer, size_t size) {
    if (!d_input) return false;
    return d_input->Read(buffer, size) == size;
}

bool TagProcessor::SeekTo(uint64_t position) {
    return d_input && d_input->Seek(position);
}

bool TagProcessor::Skip(uint64_t count) {
    if (!d_input) return false;
    uint64_t position = d_input->GetPosition();
    if (count > UINT64_MAX - position) return false;
    return d_input->Seek(position + count);
}

uint64_t TagProcessor::Position() const {
    return d_input ? d_input->GetPosition() : 0;
}

const char* TagProcessor::PictureFilePath(long image_type) {
    const char* name = picture_file_name(image_type);
    const std::string& directory = picture_directory();
    if (!name || directory.empty()) return nullptr;
    thread_local std::string path;
    path.assign(directory).append("/").append(name);
    return path.c_str();
}

int TagProcessor::OpenPictureFile(long image_type) {
    const char* path = PictureFilePath(image_type);
    if (!path) return -1;
    // The directory is the process's own (mode 0700); still, the file is
    // made afresh and a link under its name is never followed.
    unlink(path);
    return open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

void TagProcessor::keep_picture(uint64_t offset, uint64_t size, long image_type) {
    d_picture_offset = offset;
    d_picture_size = size;
    d_image_type = image_type;
    d_has_image = 1;
    if (!d_process_image) return;
    const uint64_t position = Position();
    CopyPictureFromStream(image_type, offset, size);
    SeekTo(position);
}

bool TagProcessor::CopyPictureFromStream(long image_type, uint64_t offset, uint64_t size) {
    if (!SeekTo(offset)) return false;
    int fd = OpenPictureFile(image_type);
    if (fd < 0) return false;
    unsigned char piece[PICTURE_COPY_PIECE];
    bool complete = true;
    for (uint64_t remaining = size; remaining > 0 && complete;) {
        size_t count = remaining < sizeof(piece) ? static_cast<size_t>(remaining) : sizeof(piece);
        complete = ReadExact(piece, count) && write_all(fd, piece, count);
        remaining -= count;
    }
    if (close(fd) != 0) complete = false;
    if (!complete) unlink(PictureFilePath(image_type));
    return complete;
}

#include "platform/cascade_file.h"

#include <sys/stat.h>
#include <unistd.h>

bool CascadeFile::Exists() const {
    struct stat st;
    return !d_name.IsEmpty() && stat(d_name.c_str(), &st) == 0;
}

bool CascadeFile::Delete() {
    return !d_name.IsEmpty() && unlink(d_name.c_str()) == 0;
}

bool CascadeFileStream::Open(const CascadeFile& file) {
    return Open(file.GetName().c_str());
}

bool CascadeFileStream::Open(const char* path) {
    Close();
    if (!path) return false;
    d_file = fopen(path, "rb");
    if (!d_file) return false;
    struct stat st;
    if (fstat(fileno(d_file), &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    d_length = static_cast<uint64_t>(st.st_size);
    return true;
}

void CascadeFileStream::Close() {
    if (d_file) fclose(d_file);
    d_file = nullptr;
    d_length = 0;
}

size_t CascadeFileStream::Read(void* buffer, size_t size) {
    if (!d_file || !buffer) return 0;
    return fread(buffer, 1, size, d_file);
}

bool CascadeFileStream::Seek(uint64_t position) {
    if (!d_file || position > d_length) return false;
    return fseeko(d_file, static_cast<off_t>(position), SEEK_SET) == 0;
}

uint64_t CascadeFileStream::GetPosition() const {
    if (!d_file) return 0;
    off_t position = ftello(d_file);
    return position < 0 ? 0 : static_cast<uint64_t>(position);
}

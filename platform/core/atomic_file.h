#pragma once
// Replacing a file whole: the new content goes to a temporary file beside it,
// is flushed to disk and renamed over it, and the directory entry is flushed
// too. A crash or a full disk leaves the old file or the new one, never a
// mixture of both, and never an empty file.

#include <cstdio>
#include <string>

class AtomicFileWriter {
  public:
    AtomicFileWriter() = default;
    // Removes a temporary file that was not committed.
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the temporary file beside `path`: a unique name (`path`, ".tmp."
    // and six random letters or digits, see RemoveAbandonedTemporaries), created
    // exclusively (a file or link planted there is never followed), mode 0600.
    // With `keep_mode`, it takes the permissions of the file it will replace,
    // when there is one that its owner may read and write; one the owner
    // cannot use gives way to 0600. False (errno set) when it cannot be created.
    bool Open(const std::string& path, bool keep_mode);
    // The stream to write the new content through; null before Open.
    FILE* File() { return d_file; }
    // Flushes the content to disk and renames it over the path. False (errno
    // set, the temporary file removed, the old file as it was) when any write
    // so far or any of these steps failed.
    bool Commit();

  private:
    std::string d_path;
    std::string d_temporary;
    FILE* d_file = nullptr;
};

// Removes the temporary files that writers of `path` left behind when they
// died: regular files named `path`, ".tmp." and six letters or digits, as
// AtomicFileWriter names them, or (older versions) `path`, a dot and six such
// characters with a digit or capital among them. Only safe while no other process may be
// writing `path` (see CascadeDirectoryLock). Prints each file removed;
// returns their number.
int RemoveAbandonedTemporaries(const std::string& path);

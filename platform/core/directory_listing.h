#pragma once
// A directory's names read in one pass, so that a walk can look among them
// (for cover-art files, say) without asking the file system name by name.

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

// One name of a listing and what readdir said it is.
struct DirectoryEntry {
    std::string name;
    unsigned char type;  // readdir's d_type: DT_UNKNOWN when the file system does not tell
};

// Fills `entries` with the names in `directory`, in readdir's order, "." and
// ".." left out. False (errno set, `entries` empty) when the directory cannot
// be opened.
bool read_directory_listing(const char* directory, std::vector<DirectoryEntry>* entries);

// A directory held open while its entries are asked about by name: the
// kernel then looks up only the name, not the whole path, for each.
class OpenDirectory {
  public:
    // Opens `path` as a directory; list() and stat_entry() fail when it
    // could not be.
    explicit OpenDirectory(const char* path);
    ~OpenDirectory();
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;

    // Fills `entries` as read_directory_listing does; false when the
    // directory is not open or cannot be read.
    bool list(std::vector<DirectoryEntry>* entries) const;
    // stat of the entry `name` (symbolic links followed); false (errno set)
    // when it cannot be asked.
    bool stat_entry(const char* name, struct stat* info) const;

  private:
    int d_fd;
};

// `dir` + "/" + `name`, as a walk makes paths: no second slash after a `dir`
// that ends in one.
std::string join_directory_path(const std::string& dir, const std::string& name);

// `path` without its final slashes ("/" itself stays).
std::string without_final_slash(std::string path);

// True when `path` is `dir` or lies below it (`dir` may end in a slash).
bool path_is_within(std::string_view path, std::string_view dir);

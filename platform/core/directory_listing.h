#pragma once
// A directory's names read in one pass, so that a walk can look among them
// (for cover-art files, say) without asking the file system name by name.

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

// `dir` + "/" + `name`, as a walk makes paths: no second slash after a `dir`
// that ends in one.
std::string join_directory_path(const std::string& dir, const std::string& name);

// True when `path` is `dir` or lies below it (`dir` may end in a slash).
bool path_is_within(std::string_view path, std::string_view dir);

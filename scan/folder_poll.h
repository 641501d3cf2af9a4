#pragma once
// The fallback when the music folders cannot all be watched (the system's
// watch limit, or a network mount that sends no events): the modification
// time of every folder, compared at each look. A folder's time changes when a
// name in it is added, removed or renamed, not when a file in it is
// rewritten in place.

#include <sys/types.h>

#include <ctime>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class FolderPoll {
  public:
    // Remembers `dir` and every visible directory below it (at most
    // `max_depth` levels) with their modification times; a directory already
    // remembered under another path (a link) is not.
    void remember_tree(const std::string& dir, int max_depth);
    // Forgets `dir` and every directory below it.
    void forget_tree(const std::string& dir);
    // The remembered directories whose modification time changed since they
    // were last seen, or that are gone; each is remembered afresh (a gone one
    // is forgotten with what was below it).
    std::vector<std::string> changed_dirs();
    // True when `dir` is remembered.
    bool knows(const std::string& dir) const { return d_times.count(dir) != 0; }
    // Directories remembered.
    size_t size() const { return d_times.size(); }

  private:
    struct Seen {
        timespec time;
        std::pair<dev_t, ino_t> identity;
    };
    std::map<std::string, Seen> d_times;
    std::set<std::pair<dev_t, ino_t>> d_identities;  // of the directories in d_times
};

#pragma once
// Lists the entries of one directory whose names begin with a prefix, sorted
// by name so that every run sees the same order. "." and ".." are never listed.

#include <vector>

#include "platform/core/cascade_string.h"

class CascadeDirScanner {
  public:
    // Lists `directory` now; an unreadable directory gives no entries.
    CascadeDirScanner(const char* directory, const char* name_prefix = "");

    int GetNumEntries() const { return static_cast<int>(d_entries.size()); }
    // The file name (without directory) at `index`, or "" outside the range.
    CascadeString GetEntry(int index) const;

  private:
    std::vector<CascadeString> d_entries;
};

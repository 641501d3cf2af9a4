#pragma once
// Gathering the lines of a PLS file into its entries. Lines are grouped by
// their entry number (get_pls_id): a line whose number differs from the line
// before completes the entry gathered so far.

#include <string>

class PlsEntries {
  public:
    // One entry: its first File and Title values, its last Length value.
    struct Entry {
        std::string file;
        std::string title;
        int length = 0;  // seconds; not positive: unknown
        bool has_file = false;
        bool has_title = false;
    };

    // Takes one line ("[playlist]" headers are passed over). True when the
    // line completed an entry that has a file, which is moved to *done.
    bool take(const char* line, Entry* done);
    // True when the entry gathered last has a file, moved to *done.
    bool finish(Entry* done);

  private:
    Entry d_pending;
    int d_id = 0;  // the number of the line before
};

#pragma once
// The title a node shows. Most nodes hold theirs whole. A song entry of All
// Tracks or of a playlist shows its record's artist and title joined ("artist
// / title", or title first as the queue's mode said when it was filed): it
// holds the first half, and the rest is read from the record, so the library
// keeps no text of its own per song for it. The joined title is the one the
// entry was filed under while the record's texts stay; a playlist entry that
// names a title for an untagged song already filed changes its record's
// title, which such an entry then shows where the old one sorted.
//
// Read under the lock of the node's queue, as any node.

#include <cstdint>
#include <string>

#include "library/queue.h"

// Reads a node's title a byte at a time, across the halves of a joined one.
// The record is read only when the first half has been read to its end.
class NodeTitleBytes {
  public:
    // The title of `node`, which must have one.
    explicit NodeTitleBytes(const _object* node);
    // The next byte, as unsigned; 0 at the end and after it.
    unsigned next() {
        if (!*d_at && !next_piece()) return 0;
        return static_cast<unsigned char>(*d_at++);
    }

  private:
    // Moves on to the next non-empty piece; false when there is none.
    bool next_piece();

    const _object* d_node;
    uint32_t d_flags;
    const char* d_at;
    int d_piece = 0;  // 0: the first half, 1: the separator, 2: the second half
};

// True when the node's title is joined from its record's texts.
bool has_joined_title(const _object* node);

// The whole title of `node`; empty when it has none.
std::string node_title_text(const _object* node);

// strcmp (or, with `ignore_case`, strcasecmp) of two nodes' whole titles;
// both must have one.
int compare_node_titles(const _object* a, const _object* b, bool ignore_case);

// True when the node's whole title equals `text` ignoring case, as strcasecmp
// sees it; both must be present.
bool node_title_equals_ignoring_case(const _object* node, const char* text);

// A hash of `text` under which texts equal ignoring case (as strcasecmp sees
// them, byte by byte through tolower) hash alike; unequal texts may too.
uint32_t folded_text_hash(const char* text);
// folded_text_hash of a node's whole title, which it must have.
uint32_t folded_title_hash(const _object* node);

#include "library/node_title.h"

#include <strings.h>

#include <cctype>
#include <cstring>

#include "library/library_text.h"
#include "library/node_flags.h"

namespace {
constexpr const char* TITLE_SEPARATOR = " / ";

// The half a joined title takes from the record; "[N/A]" when it is missing.
const char* second_half(const _object* node, uint32_t flags) {
    const _obj_info* info = node->info;
    // A node that holds the title first lacks the artist, and the other way round.
    const char* half = !info                               ? nullptr
                       : (flags & NODE_JOINED_TITLE_FIRST) ? info->artist.get()
                                                           : info->title.get();
    return half ? half : MISSING_TEXT;
}

constexpr uint32_t FOLDED_HASH_START = 2166136261u;

// The hash after `byte` is added. A letter and its other case differ in bit
// 5 alone (in ASCII, and in the single-byte codes a locale may give tolower),
// so dropping that bit hashes texts equal ignoring case alike, without a call
// per byte; the few other bytes it pairs only share a hash.
uint32_t fold_into(uint32_t hash, unsigned byte) {
    return (hash ^ (byte & ~0x20u)) * 16777619u;
}

unsigned fold(unsigned byte, bool ignore_case) {
    return ignore_case ? static_cast<unsigned char>(tolower(static_cast<int>(byte))) : byte;
}
}  // namespace

NodeTitleBytes::NodeTitleBytes(const _object* node)
    : d_node(node), d_flags(node_flags_load(node)), d_at(node->title) {}

bool NodeTitleBytes::next_piece() {
    // A loop, since a piece may be empty. For "A" and "B" the pieces are "A", " / ", "B"; after
    // the last, d_at stays on its terminator, so further calls keep returning 0.
    while (!*d_at) {
        if (!(d_flags & NODE_JOINED_TITLE) || d_piece == 2) return false;
        d_at = ++d_piece == 1 ? TITLE_SEPARATOR : second_half(d_node, d_flags);
    }
    return true;
}

bool has_joined_title(const _object* node) {
    return node_has(node, NODE_JOINED_TITLE);
}

std::string node_title_text(const _object* node) {
    if (!node->title) return {};
    uint32_t flags = node_flags_load(node);
    std::string text(node->title.get());
    if (flags & NODE_JOINED_TITLE) text.append(TITLE_SEPARATOR).append(second_half(node, flags));
    return text;
}

int compare_node_titles(const _object* a, const _object* b, bool ignore_case) {
    uint32_t a_flags = node_flags_load(a);
    uint32_t b_flags = node_flags_load(b);
    bool a_joined = a_flags & NODE_JOINED_TITLE;
    bool b_joined = b_flags & NODE_JOINED_TITLE;
    if (!a_joined && !b_joined)
        return ignore_case ? strcasecmp(a->title, b->title) : strcmp(a->title, b->title);
    if (a_joined && b_joined && a->title.get() == b->title.get())
        // The same first half and separator: the second halves decide.
        return ignore_case ? strcasecmp(second_half(a, a_flags), second_half(b, b_flags))
                           : strcmp(second_half(a, a_flags), second_half(b, b_flags));
    // Mostly the first halves differ before either ends, and the records
    // need not be read.
    NodeTitleBytes a_bytes(a), b_bytes(b);
    for (;;) {
        unsigned a_byte = fold(a_bytes.next(), ignore_case);
        unsigned b_byte = fold(b_bytes.next(), ignore_case);
        // The end of a title reads as 0, so a title that is a prefix of the other sorts first.
        if (a_byte != b_byte || !a_byte) return static_cast<int>(a_byte) - static_cast<int>(b_byte);
    }
}

bool node_title_equals_ignoring_case(const _object* node, const char* text) {
    if (!has_joined_title(node)) {
        // A category is mostly asked for by its own pooled text: the same
        // text needs no reading.
        const char* title = node->title;
        return title == text || strcasecmp(title, text) == 0;
    }
    NodeTitleBytes bytes(node);
    const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
    for (;; c++) {
        unsigned byte = fold(bytes.next(), true);
        // If `text` ends first, its 0 differs from the title's byte, so `c` never runs past the
        // terminator.
        if (byte != fold(*c, true)) return false;
        if (!byte) return true;
    }
}

uint32_t folded_text_hash(const char* text) {
    uint32_t hash = FOLDED_HASH_START;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++)
        hash = fold_into(hash, *c);
    return hash;
}

uint32_t folded_title_hash(const _object* node) {
    uint32_t hash = FOLDED_HASH_START;
    NodeTitleBytes bytes(node);
    while (unsigned byte = bytes.next()) hash = fold_into(hash, byte);
    return hash;
}

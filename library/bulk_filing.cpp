#include "library/bulk_filing.h"

#include <strings.h>

#include "library/node_title.h"

namespace {

// The first slot to probe for a title's hash under a parent.
size_t home_slot(uint32_t parent, uint32_t hash, size_t size) {
    uint64_t key = (static_cast<uint64_t>(parent) << 32) | hash;
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & (size - 1);
}

uint32_t number_of(const _object* node) {
    return slab_region_of<_object>().number_of(node);
}

}  // namespace

size_t BulkFiling::slot_of(uint32_t parent, uint32_t hash, const char* title) const {
    size_t mask = d_slots.size() - 1;
    for (size_t slot = home_slot(parent, hash, d_slots.size());; slot = (slot + 1) & mask) {
        const Slot& entry = d_slots[slot];
        if (!entry.parent) return slot;
        if (entry.parent == parent && entry.hash == hash &&
            (entry.title.get() == title || strcasecmp(entry.title, title) == 0))
            return slot;
    }
}

_object* BulkFiling::find(const _object* parent, const char* title, uint32_t hash) const {
    return d_slots[slot_of(number_of(parent), hash, title)].category;
}

void BulkFiling::prefetch(const _object* parent, uint32_t hash) const {
    __builtin_prefetch(&d_slots[home_slot(number_of(parent), hash, d_slots.size())]);
}

void BulkFiling::add_category(const _object* parent, _object* category, uint32_t hash) {
    if ((d_used + 1) * 2 > d_slots.size()) grow();
    uint32_t parent_number = number_of(parent);
    Slot& slot = d_slots[slot_of(parent_number, hash, category->title)];
    // A category equal to one already there can only have been made for a
    // null title (find finds any other), so it is titled "[N/A]", which no
    // other case of it sorts before: filed one by one it goes in front of
    // its equals, and the walk finds it first.
    if (!slot.parent) d_used++;
    slot.parent = parent_number;
    slot.hash = hash;
    slot.title = category->title;
    slot.category = category;
}

void BulkFiling::grow() {
    std::vector<Slot> slots(d_slots.size() * 2);
    size_t mask = slots.size() - 1;
    for (const Slot& entry : d_slots) {
        if (!entry.parent) continue;
        size_t slot = home_slot(entry.parent, entry.hash, slots.size());
        while (slots[slot].parent) slot = (slot + 1) & mask;
        slots[slot] = entry;
    }
    d_slots.swap(slots);
}

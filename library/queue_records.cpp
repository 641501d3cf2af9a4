// Song records of a queue, found again by their path. The path hash has its
// own leaf lock (d_hash_mutex): the scanner, remote file loading and the
// database writer reach it from different threads.

#include <cstdlib>
#include <mutex>

#include "diag/log.h"
#include "library/library_text.h"
#include "library/queue.h"

_obj_info* LiravaQueue::alloc_song_info(const char* path) {
    if (!path) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "alloc_song_info: Trying to add a NULL path.\n");
        return nullptr;
    }
    // Pooled before the hash lock is taken: d_hash_mutex is a leaf lock.
    SongPath pooled;
    pooled = path;
    if (!pooled) return nullptr;
    return alloc_song_info(pooled);
}

_obj_info* LiravaQueue::alloc_song_info(const SongPath& path) {
    // Hashed once for the lookup and the entry.
    return alloc_song_info(path, path.hash());
}

_obj_info* LiravaQueue::alloc_song_info(const SongPath& path, uint32_t hash) {
    CascadeLock guard(d_hash_mutex);
    _obj_info* info = d_hash.get_hash(path, hash);
    if (info) {
        LIRAVA_LOG(queue_domain, 7, "Song info already exist, not allocating a new record.\n");
        LIRAVA_LOG(queue_domain, 8, "   -> %s\n", info->path.str().c_str());
        return info;
    }
    info = static_cast<_obj_info*>(d_record_slab.allocate());
    if (!info) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "alloc_song_info: Failed to allocate a new record.\n");
        return nullptr;
    }
    info->path = path;
    if (!d_hash.set_hash(info, hash)) {
        d_record_slab.release(info);
        return nullptr;
    }
    d_num_records++;
    return info;
}

void LiravaQueue::delete_song_info(_obj_info* info) {
    if (!info) return;
    CascadeLock guard(d_hash_mutex);
    // Freeing a record that another queue still holds would leave its hash
    // pointing at freed memory.
    if (d_hash.get_hash(info->path) != info) {
        LIRAVA_LOG(queue_domain, LOG_ALWAYS, "delete_song_info: %s is not a record of queue %s\n",
                   info->path.str().c_str(), printable(d_head.title));
        return;
    }
    d_hash.delete_hash(info->path);
    d_num_records--;
    d_record_slab.release(info);
}

void LiravaQueue::reserve_records(unsigned long count) {
    CascadeLock guard(d_hash_mutex);
    d_hash.reserve(count);
}

unsigned long LiravaQueue::get_record_count() {
    CascadeLock guard(d_hash_mutex);
    return d_hash.get_count();
}

void LiravaQueue::enumerate_records(void (*fn)(_obj_info*, void*), void* user) {
    CascadeLock guard(d_hash_mutex);
    d_hash.enumerate_hash(fn, user);
}

int LiravaQueue::is_queued(_obj_info* info, unsigned long* flags) {
    if (flags) *flags = 0;
    if (!info) return 0;
    // d_mutex first: filing changes the record's flags under it.
    CascadeLock tree_guard(d_mutex);
    CascadeLock hash_guard(d_hash_mutex);
    _obj_info* found = d_hash.get_hash(info->path);
    unsigned long found_flags = found ? found->flags : 0;
    if (flags) *flags = found_flags;
    return (found_flags & SONG_IN_TREE_MASK) ? 1 : 0;
}

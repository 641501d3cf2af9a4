// The sound track's sample tables: the sample entry (stsd) for the rate, the
// time-to-sample runs (stts) and the sample sizes (stsz), and the duration
// worked out from them.

#include <cstdio>
#include <cstdlib>

#include "diag/log.h"
#include "tags/byte_order.h"
#include "tags/mp4/mp4_atoms.h"
#include "tags/tag_processor.h"

namespace {

// Version and flags, then the entry count.
constexpr uint32_t STSD_HEAD_SIZE = 8;
// A sound sample entry up to the end of its 16.16 sample rate.
constexpr uint32_t SOUND_ENTRY_SIZE = 36;
constexpr size_t ENTRY_DATA_REFERENCE_AT = 14;
constexpr size_t ENTRY_CHANNELS_AT = 24;
constexpr size_t ENTRY_SAMPLE_BITS_AT = 26;
constexpr size_t ENTRY_RATE_AT = 32;
// Version and flags, then the run count.
constexpr uint32_t STTS_HEAD_SIZE = 8;
constexpr uint32_t STTS_RUN_SIZE = 8;
// Version and flags, the uniform sample size, then the sample count.
constexpr uint32_t STSZ_HEAD_SIZE = 12;
constexpr uint32_t STSZ_ENTRY_SIZE = 4;

// The number of entries to read: what the file claims, cut to what the
// atom's remaining `bytes` hold and to `limit`.
uint32_t capped_count(uint32_t claimed, uint32_t bytes, uint32_t entry_size, uint32_t limit) {
    uint32_t count = claimed;
    if (count > bytes / entry_size) count = bytes / entry_size;
    if (count > limit) count = limit;
    return count;
}

// Frees the size table if owned and leaves it empty.
void drop_size_table(demux_res_t* demux) {
    if (demux->size_table_owned) free(demux->size_table);
    demux->size_table = nullptr;
    demux->size_count = 0;
    demux->size_table_owned = false;
}

// Frees the duration table if owned and leaves it empty, with get_sample_info
// starting again from its first run.
void drop_duration_table(demux_res_t* demux) {
    if (demux->duration_table_owned) free(demux->duration_table);
    demux->duration_table = nullptr;
    demux->duration_count = 0;
    demux->duration_table_owned = false;
    demux->run_cursor = 0;
    demux->run_cursor_first = 0;
}

}  // namespace

void free_sample_tables(demux_res_t* demux) {
    drop_size_table(demux);
    drop_duration_table(demux);
}

int get_sample_info(demux_res_t* demux, unsigned long sample, unsigned long* duration,
                    unsigned long* size) {
    if (sample >= demux->size_count || demux->duration_count == 0) return 0;
    if (sample < demux->run_cursor_first) {
        demux->run_cursor = 0;
        demux->run_cursor_first = 0;
    }
    while (demux->run_cursor < demux->duration_count &&
           demux->run_cursor_first + demux->duration_table[demux->run_cursor].sample_count <=
               sample) {
        demux->run_cursor_first += demux->duration_table[demux->run_cursor].sample_count;
        ++demux->run_cursor;
    }
    if (demux->run_cursor == demux->duration_count) return 0;
    *duration = demux->duration_table[demux->run_cursor].sample_duration;
    *size = demux->size_table[sample];
    return 1;
}

void TagProcessor::CalculateQTDuration(qtmovie_t* qt) {
    demux_res_t* demux = qt->demux;
    const qt_timed& stated = qt->sound.duration ? qt->sound : qt->movie;
    if (stated.timescale != 0 && stated.duration != 0) {
        d_duration_ms = static_cast<unsigned long>(qt_timed_ms(stated));
        free_sample_tables(demux);
        return;
    }
    uint64_t total = 0;
    if (demux->size_count > 0 && demux->duration_count == 0) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "no time to samples\n");
    } else {
        unsigned long duration = 0;
        unsigned long size = 0;
        // Samples past the last run have no duration, nor have those after them.
        for (unsigned long sample = 0;
             sample < demux->size_count && get_sample_info(demux, sample, &duration, &size);
             ++sample)
            total += duration;
    }
    // The table's units are the track's timescale; the sample entry's rate
    // stands in for it only in files without a media header.
    uint32_t timescale = qt->sound.timescale ? qt->sound.timescale : demux->rate_hz;
    d_duration_ms = static_cast<unsigned long>(qt_timed_ms({timescale, total}));
    free_sample_tables(demux);
}

void TagProcessor::read_chunk_stsd(qtmovie_t* qt, uint32_t chunk_len) {
    uint32_t left = chunk_len - QT_HEADER_SIZE;
    unsigned char head[STSD_HEAD_SIZE];
    if (left < sizeof(head) || !ReadExact(head, sizeof(head))) return;
    left -= STSD_HEAD_SIZE;
    if (read_be32(head + 4) != 1) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS,
                   "only expecting one entry in sample description atom!\n");
        return;
    }
    unsigned char entry[SOUND_ENTRY_SIZE];
    if (left < sizeof(entry) || !ReadExact(entry, sizeof(entry))) return;
    uint32_t entry_len = read_be32(entry);
    if (entry_len < SOUND_ENTRY_SIZE || entry_len > left) return;  // damaged entry

    demux_res_t* demux = qt->demux;
    demux->entry_format = read_be32(entry + 4);
    if (read_be16(entry + ENTRY_DATA_REFERENCE_AT) != 1)
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "unknown version??\n");
    demux->channel_count = read_be16(entry + ENTRY_CHANNELS_AT);
    demux->sample_bits = read_be16(entry + ENTRY_SAMPLE_BITS_AT);
    demux->rate_hz = read_be16(entry + ENTRY_RATE_AT);
    // The rest of the entry is skipped by the caller.
}

void TagProcessor::read_chunk_stts(qtmovie_t* qt, uint32_t chunk_len) {
    uint32_t left = chunk_len - QT_HEADER_SIZE;
    unsigned char head[STTS_HEAD_SIZE];
    if (left < sizeof(head) || !ReadExact(head, sizeof(head))) return;
    left -= STTS_HEAD_SIZE;

    demux_res_t* demux = qt->demux;
    // A later table (another sound track) replaces an earlier one.
    drop_duration_table(demux);

    uint32_t count = capped_count(read_be32(head + 4), left, STTS_RUN_SIZE, QT_MAX_TIME_RUNS);
    if (count > 0) {
        size_t bytes = static_cast<size_t>(count) * STTS_RUN_SIZE;
        auto* raw = static_cast<unsigned char*>(malloc(bytes));
        auto* runs = static_cast<qt_time_run*>(malloc(count * sizeof(qt_time_run)));
        if (raw && runs && ReadExact(raw, bytes)) {
            for (uint32_t i = 0; i < count; ++i) {
                runs[i].sample_count = read_be32(raw + i * STTS_RUN_SIZE);
                runs[i].sample_duration = read_be32(raw + i * STTS_RUN_SIZE + 4);
            }
            demux->duration_table = runs;
            demux->duration_count = count;
            demux->duration_table_owned = true;
            runs = nullptr;
        }
        free(raw);
        free(runs);
        if (!demux->duration_table) return;  // out of memory, or the file ends
        left -= count * STTS_RUN_SIZE;
    }
    if (left > 0)
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "ehm, size remaining?\n");  // the caller skips them
}

void TagProcessor::read_chunk_stsz(qtmovie_t* qt, uint32_t chunk_len) {
    uint32_t left = chunk_len - QT_HEADER_SIZE;
    unsigned char head[STSZ_HEAD_SIZE];
    if (left < sizeof(head) || !ReadExact(head, sizeof(head))) return;
    left -= STSZ_HEAD_SIZE;

    demux_res_t* demux = qt->demux;
    // A later table (another sound track) replaces an earlier one.
    drop_size_table(demux);

    if (read_be32(head + 4) != 0) {
        // One size for every sample: no table, so no duration either.
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "i was expecting variable samples sizes\n");
        return;
    }
    uint32_t count = capped_count(read_be32(head + 8), left, STSZ_ENTRY_SIZE, QT_MAX_SAMPLES);
    if (count == 0) return;
    // The largest table of a file: one read, then decoded from memory.
    size_t bytes = static_cast<size_t>(count) * STSZ_ENTRY_SIZE;
    auto* raw = static_cast<unsigned char*>(malloc(bytes));
    auto* sizes = static_cast<uint32_t*>(malloc(count * sizeof(uint32_t)));
    if (raw && sizes && ReadExact(raw, bytes)) {
        for (uint32_t i = 0; i < count; ++i) sizes[i] = read_be32(raw + i * STSZ_ENTRY_SIZE);
        demux->size_table = sizes;
        demux->size_count = count;
        demux->size_table_owned = true;
        sizes = nullptr;
    }
    free(raw);
    free(sizes);
    // Bytes left over are skipped by the caller.
}

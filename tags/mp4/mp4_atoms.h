#pragma once
// What one walk over an MP4 file's atoms collects: the sound sample entry and
// the two sample tables from which the duration is worked out.

#include <cstdint>

// The 8-byte atom header: a 32-bit big-endian size (header included) and a type.
constexpr uint32_t QT_HEADER_SIZE = 8;

// Caps on the sample tables, whose counts come from the file. A day of AAC
// at 48 kHz is about 4 million samples; the caps keep each table within
// 32 MiB whatever the file claims.
constexpr uint32_t QT_MAX_TIME_RUNS = 1u << 22;
constexpr uint32_t QT_MAX_SAMPLES = 1u << 22;

// The atom type spelled by the four characters of `text`, as the file holds it.
constexpr uint32_t qt_fourcc(const char (&text)[5]) {
    return (static_cast<uint32_t>(static_cast<unsigned char>(text[0])) << 24) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[1])) << 16) |
           (static_cast<uint32_t>(static_cast<unsigned char>(text[2])) << 8) |
           static_cast<uint32_t>(static_cast<unsigned char>(text[3]));
}

// One run of the time-to-sample table (stts): `sample_count` samples that
// each last `sample_duration` units of the sample rate.
struct qt_time_run {
    uint32_t sample_count;
    uint32_t sample_duration;
};

// The results of one walk; all zero at the start (tables empty, not owned).
struct demux_res_t {
    uint16_t channel_count;
    uint16_t sample_bits;
    uint32_t rate_hz;       // integer part of the sample entry's 16.16 rate
    uint32_t entry_format;  // FourCC of the sample entry
    uint32_t* size_table;   // byte size of each sample (stsz)
    uint32_t size_count;
    bool size_table_owned;
    qt_time_run* duration_table;  // stts runs
    uint32_t duration_count;
    bool duration_table_owned;
    // Where get_sample_info stopped: the run and the number of its first
    // sample, so that asking for samples in order walks the runs once.
    uint32_t run_cursor;
    uint64_t run_cursor_first;
};

// A duration in units of a timescale, as mvhd and mdhd give it.
struct qt_timed {
    uint32_t timescale;
    uint64_t duration;
};

// The state of one walk.
struct qtmovie_t {
    demux_res_t* demux = nullptr;
    qt_timed movie{};            // from mvhd; timescale 0 while not read
    qt_timed track{};            // mdhd of the track being walked
    uint32_t track_handler = 0;  // hdlr's handler type of that track
    qt_timed sound{};            // mdhd of the first sound track
};

// Milliseconds of `timed`, 0 without a timescale; never overflows.
uint64_t qt_timed_ms(const qt_timed& timed);

// Sets `duration` (sample-rate units) and `size` (bytes) of `sample` and
// returns 1; 0 when the size table does not list it, there is no duration
// table, or it lies beyond every run. Cheap when samples are asked in order.
int get_sample_info(demux_res_t* demux, unsigned long sample, unsigned long* duration,
                    unsigned long* size);

// Frees the owned tables and leaves both empty.
void free_sample_tables(demux_res_t* demux);

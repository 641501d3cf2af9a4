#pragma once
// Builders for tiny MP4 byte fixtures: atoms, the sound track's sample
// tables, ilst items, and a whole M4A file laid out as iTunes writes it.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/byte_strings.h"

namespace mp4_fixture {

// An atom whose header claims `size` bytes, whatever `body` holds.
inline std::string atom_claiming(uint32_t size, const std::string& type, const std::string& body) {
    return be32(size) + type + body;
}

inline std::string atom(const std::string& type, const std::string& body) {
    return atom_claiming(static_cast<uint32_t>(8 + body.size()), type, body);
}

// The copyright sign that begins the text items' types.
inline std::string copyright(const std::string& rest) {
    return "\xA9" + rest;
}

// An ilst item holding one data atom (flags 1: text) with `value`.
inline std::string item(const std::string& type, const std::string& value) {
    return atom(type, atom("data", be32(1) + be32(0) + value));
}

// A sound sample entry with `rate` Hz, followed by `extra` (an esds, say).
inline std::string sound_entry(uint32_t rate, const std::string& extra = "") {
    std::string body = std::string(6, '\0') + be16(1) + std::string(8, '\0') + be16(2) + be16(16) +
                       std::string(4, '\0') + be32(rate << 16) + extra;
    return atom("mp4a", body);
}

inline std::string stsd(const std::string& entry) {
    return atom("stsd", be32(0) + be32(1) + entry);
}

using Runs = std::vector<std::pair<uint32_t, uint32_t>>;  // (sample count, duration)

inline std::string stts(const Runs& runs) {
    std::string body = be32(0) + be32(static_cast<uint32_t>(runs.size()));
    for (const auto& run : runs) body += be32(run.first) + be32(run.second);
    return atom("stts", body);
}

// An stsz listing `count` samples of 100 bytes each, one by one.
inline std::string stsz_table(uint32_t count) {
    std::string body = be32(0) + be32(0) + be32(count);
    for (uint32_t i = 0; i < count; ++i) body += be32(100);
    return atom("stsz", body);
}

// An stsz giving one size for all `count` samples.
inline std::string stsz_uniform(uint32_t count) {
    return atom("stsz", be32(0) + be32(100) + be32(count));
}

// Runs totalling 441000 units over 431 samples: 10 s at 44100 Hz.
inline Runs ten_seconds() {
    return {{400, 1024}, {30, 1024}, {1, 680}};
}

inline std::string stbl(const std::string& children) {
    return atom("stbl", children);
}

// stbl of a sound track: stsd, stts, stsz, stsc, stco.
inline std::string sound_stbl(uint32_t rate, const Runs& runs, const std::string& sizes) {
    return stbl(stsd(sound_entry(rate)) + stts(runs) + sizes + atom("stsc", be32(0) + be32(0)) +
                atom("stco", be32(0) + be32(0)));
}

inline std::string sound_minf(const std::string& stbl_atom) {
    return atom("minf", atom("smhd", std::string(8, '\0')) +
                            atom("dinf", atom("dref", be32(0) + be32(0))) + stbl_atom);
}

inline std::string trak(const std::string& minf_atom) {
    std::string hdlr = atom("hdlr", be32(0) + be32(0) + "soun" + std::string(12, '\0') + '\0');
    return atom("trak", atom("tkhd", std::string(84, '\0')) +
                            atom("mdia", atom("mdhd", std::string(24, '\0')) + hdlr + minf_atom));
}

inline std::string sound_trak(uint32_t rate = 44100, const Runs& runs = ten_seconds(),
                              const std::string& sizes = stsz_table(431)) {
    return trak(sound_minf(sound_stbl(rate, runs, sizes)));
}

// udta/meta/ilst holding `items`; meta has its handler first, as iTunes writes it.
inline std::string udta(const std::string& items) {
    std::string hdlr = atom("hdlr", be32(0) + be32(0) + "mdirappl" + std::string(9, '\0'));
    return atom("udta", atom("meta", be32(0) + hdlr + atom("ilst", items)));
}

inline std::string mvhd() {
    return atom("mvhd", std::string(100, '\0'));
}

inline std::string ftyp(const std::string& brand = "M4A ") {
    return atom("ftyp", brand + be32(0) + "M4A mp42isom");
}

// ftyp, moov holding `moov_children`, free, mdat.
inline std::string m4a_file(const std::string& moov_children, const std::string& brand = "M4A ") {
    return ftyp(brand) + atom("moov", moov_children) + atom("free", std::string(8, '\0')) +
           atom("mdat", std::string(16, '\x55'));
}

// The usual M4A: mvhd, a sound track of 10 s at 44100 Hz, then `items`.
inline std::string m4a_with_items(const std::string& items) {
    return m4a_file(mvhd() + sound_trak() + udta(items));
}

}  // namespace mp4_fixture

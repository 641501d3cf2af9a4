// The MP4 (M4A) check: a walk over the file's atoms that recognises an "M4A "
// file, reads the iTunes-style items of moov/udta/meta/ilst and the sample
// tables of the sound track, from which the duration follows.
//
// Every size comes from the file: each child is kept within the bytes its
// container has left, and after each child the stream is moved to the
// child's end, so a reader that consumes less, or a damaged child, cannot
// make a walk lose its place or stop progressing.

#include <cstdio>

#include "diag/log.h"
#include "tags/byte_order.h"
#include "tags/mp4/mp4_atoms.h"
#include "tags/tag_processor.h"

namespace {

constexpr uint32_t QT_ATOM_SIZE_64BIT = 1;

constexpr uint32_t ATOM_FTYP = qt_fourcc("ftyp");
constexpr uint32_t ATOM_MOOV = qt_fourcc("moov");
constexpr uint32_t ATOM_MDAT = qt_fourcc("mdat");
constexpr uint32_t ATOM_FREE = qt_fourcc("free");
constexpr uint32_t ATOM_MVHD = qt_fourcc("mvhd");
constexpr uint32_t ATOM_TRAK = qt_fourcc("trak");
constexpr uint32_t ATOM_UDTA = qt_fourcc("udta");
constexpr uint32_t ATOM_TKHD = qt_fourcc("tkhd");
constexpr uint32_t ATOM_EDTS = qt_fourcc("edts");
constexpr uint32_t ATOM_MDIA = qt_fourcc("mdia");
constexpr uint32_t ATOM_MDHD = qt_fourcc("mdhd");
constexpr uint32_t ATOM_HDLR = qt_fourcc("hdlr");
constexpr uint32_t ATOM_MINF = qt_fourcc("minf");
constexpr uint32_t ATOM_SMHD = qt_fourcc("smhd");
constexpr uint32_t ATOM_DINF = qt_fourcc("dinf");
constexpr uint32_t ATOM_STBL = qt_fourcc("stbl");
constexpr uint32_t ATOM_STSD = qt_fourcc("stsd");
constexpr uint32_t ATOM_STTS = qt_fourcc("stts");
constexpr uint32_t ATOM_STSZ = qt_fourcc("stsz");
constexpr uint32_t ATOM_STSC = qt_fourcc("stsc");
constexpr uint32_t ATOM_STCO = qt_fourcc("stco");
constexpr uint32_t ATOM_META = qt_fourcc("meta");
constexpr uint32_t ATOM_ILST = qt_fourcc("ilst");
constexpr uint32_t ITEM_NAM = qt_fourcc(
    "\xA9"
    "nam");
constexpr uint32_t ITEM_ART = qt_fourcc(
    "\xA9"
    "ART");
constexpr uint32_t ITEM_ALB = qt_fourcc(
    "\xA9"
    "alb");
constexpr uint32_t ITEM_DAY = qt_fourcc(
    "\xA9"
    "day");
constexpr uint32_t ITEM_GEN = qt_fourcc(
    "\xA9"
    "gen");
constexpr uint32_t ITEM_CMT = qt_fourcc(
    "\xA9"
    "cmt");
constexpr uint32_t ITEM_GNRE = qt_fourcc("gnre");
constexpr uint32_t ITEM_TRKN = qt_fourcc("trkn");
constexpr uint32_t ITEM_COVR = qt_fourcc("covr");

// The brands an M4A file, or an M4B audiobook, names first in its ftyp.
constexpr uint32_t BRAND_M4A = qt_fourcc("M4A ");
constexpr uint32_t BRAND_M4B = qt_fourcc("M4B ");
// smhd: its header, then version, flags, balance and a reserved word.
constexpr uint32_t SMHD_SIZE = 16;
// meta's version and flags come before its children.
constexpr uint32_t META_VERSION_SIZE = 4;

// The character of `type` at `index` (0 first, as in the file).
int fourcc_char(uint32_t type, int index) {
    return static_cast<int>((type >> (24 - 8 * index)) & 0xff);
}

// A container's name for the messages; the containers are plain ASCII.
struct ContainerName {
    char text[5];
};

ContainerName container_name(uint32_t container) {
    ContainerName name{};
    for (int i = 0; i < 4; ++i) name.text[i] = static_cast<char>(fourcc_char(container, i));
    return name;
}

}  // namespace

int TagProcessor::CheckForQTTags() {
    if (!SeekTo(0)) return 0;
    demux_res_t demux{};
    return qtmovie_read(&demux) == 1 ? 1 : 0;
}

int TagProcessor::qtmovie_read(demux_res_t* demux) {
    qtmovie_t qt{demux};
    if (walk_qt_file(&qt)) {
        CalculateQTDuration(&qt);
        return 1;
    }
    free_sample_tables(demux);
    return 0;
}

int TagProcessor::walk_qt_file(qtmovie_t* qt) {
    bool moov_walked = false;
    for (;;) {
        if (d_has_mp4) return 1;
        uint64_t chunk_start = Position();
        unsigned char header[QT_HEADER_SIZE];
        // A movie written after the audio ends the file.
        if (!ReadExact(header, 4)) return moov_walked ? 1 : 0;
        uint32_t chunk_len = read_be32(header);
        if (chunk_len == QT_ATOM_SIZE_64BIT) {
            LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "need 64bit support\n");
            return 0;
        }
        if (!ReadExact(header + 4, 4)) return 0;
        uint32_t type = read_be32(header + 4);
        // The audio ends the walk once the movie is known. Written before the
        // movie (ffmpeg's and many recorders' layout), it is stepped over;
        // one that runs to the end of the file (size 0) leaves nothing after.
        if (type == ATOM_MDAT && (moov_walked || chunk_len < QT_HEADER_SIZE)) return 1;
        if (chunk_len < QT_HEADER_SIZE) return 0;

        // A truncated file may still hold whole items: its last atom is
        // read as far as the file goes.
        uint64_t body_start = chunk_start + QT_HEADER_SIZE;
        uint64_t in_file = d_file_size > body_start ? d_file_size - body_start : 0;
        uint32_t body = chunk_len - QT_HEADER_SIZE;
        if (body > in_file) body = static_cast<uint32_t>(in_file);

        if (type == ATOM_FTYP) {
            if (!read_chunk_ftyp(body + QT_HEADER_SIZE)) return 0;
        } else if (type == ATOM_MOOV) {
            walk_qt_container(qt, ATOM_MOOV, body);
            moov_walked = true;
            if (d_has_mp4) return 1;
        } else if (type != ATOM_FREE && type != ATOM_MDAT) {
            return 0;
        }
        if (!skip_chunk_generic(chunk_start, chunk_len)) return 0;
    }
}

int TagProcessor::read_chunk_ftyp(uint32_t chunk_len) {
    unsigned char brand[4];
    if (chunk_len < QT_HEADER_SIZE + sizeof(brand) || !ReadExact(brand, sizeof(brand))) return 0;
    // The minor version and the compatible brands do not matter.
    uint32_t major = read_be32(brand);
    return major == BRAND_M4A || major == BRAND_M4B ? 1 : 0;
}

bool TagProcessor::skip_chunk_generic(uint64_t chunk_start, uint32_t chunk_len) {
    return SeekTo(chunk_start + chunk_len);
}

bool TagProcessor::read_qt_child_header(uint32_t container, uint32_t left, uint32_t* chunk_len,
                                        uint32_t* type) {
    ContainerName name = container_name(container);
    if (left < QT_HEADER_SIZE) {
        // Too few bytes for a header: trailing bytes of a damaged container.
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "strange size for chunk inside %s\n", name.text);
        return false;
    }
    unsigned char header[QT_HEADER_SIZE];
    if (!ReadExact(header, sizeof(header))) return false;
    *chunk_len = read_be32(header);
    *type = read_be32(header + 4);
    if (*chunk_len < QT_HEADER_SIZE || *chunk_len > left) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "strange size for chunk inside %s\n", name.text);
        if (container == ATOM_META || container == ATOM_ILST)
            LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "have the value %d\n",
                       static_cast<int>(*chunk_len));
        return false;
    }
    return true;
}

void TagProcessor::walk_qt_container(qtmovie_t* qt, uint32_t container, uint32_t body) {
    uint64_t chunk_start = Position();
    uint32_t left = body;
    while (left > 0) {
        uint32_t chunk_len = 0;
        uint32_t type = 0;
        if (!read_qt_child_header(container, left, &chunk_len, &type)) return;
        if (!read_qt_child(qt, container, type, chunk_len)) {
            // Reported, then stepped over: writers put atoms of their own
            // (iods, sgpd, ...) before what we read.
            LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "(%s) unknown chunk id: %c%c%c%c\n",
                       container_name(container).text, fourcc_char(type, 0), fourcc_char(type, 1),
                       fourcc_char(type, 2), fourcc_char(type, 3));
        }
        if (!skip_chunk_generic(chunk_start, chunk_len)) return;
        chunk_start += chunk_len;
        left -= chunk_len;
    }
}

bool TagProcessor::read_qt_child(qtmovie_t* qt, uint32_t container, uint32_t type,
                                 uint32_t chunk_len) {
    uint32_t body = chunk_len - QT_HEADER_SIZE;
    switch (container) {
        case ATOM_MOOV:
            if (type == ATOM_MVHD) read_media_header(chunk_len, &qt->movie);
            if (type == ATOM_TRAK) walk_qt_track(qt, body);
            if (type == ATOM_UDTA) walk_qt_container(qt, type, body);
            return type == ATOM_MVHD || type == ATOM_TRAK || type == ATOM_UDTA;
        case ATOM_TRAK:
            if (type == ATOM_MDIA) walk_qt_container(qt, type, body);
            return type == ATOM_TKHD || type == ATOM_EDTS || type == ATOM_MDIA;
        case ATOM_MDIA:
            if (type == ATOM_MDHD) read_media_header(chunk_len, &qt->track);
            if (type == ATOM_HDLR) read_chunk_hdlr(qt, chunk_len);
            if (type == ATOM_MINF) read_chunk_minf(qt, chunk_len);
            return type == ATOM_MDHD || type == ATOM_HDLR || type == ATOM_MINF;
        case ATOM_STBL:
            if (type == ATOM_STSD) read_chunk_stsd(qt, chunk_len);
            if (type == ATOM_STTS) read_chunk_stts(qt, chunk_len);
            if (type == ATOM_STSZ) read_chunk_stsz(qt, chunk_len);
            return type == ATOM_STSD || type == ATOM_STTS || type == ATOM_STSZ ||
                   type == ATOM_STSC || type == ATOM_STCO;
        case ATOM_UDTA:
            if (type == ATOM_META) read_chunk_meta(qt, chunk_len);
            return true;
        case ATOM_META:
            if (type == ATOM_ILST) walk_qt_container(qt, type, body);
            return true;
        case ATOM_ILST: break;
        default: return false;
    }
    switch (type) {
        case ITEM_NAM: read_chunk_text_item(chunk_len, "nam", d_title, TAG_TEXT_MAX); break;
        case ITEM_ART: read_chunk_text_item(chunk_len, "ART", d_artist, TAG_TEXT_MAX); break;
        case ITEM_ALB: read_chunk_text_item(chunk_len, "alb", d_album, TAG_TEXT_MAX); break;
        case ITEM_DAY: read_chunk_text_item(chunk_len, "day", d_year, TAG_YEAR_MAX); break;
        case ITEM_GEN: read_chunk_text_item(chunk_len, "gen", d_genre, TAG_GENRE_MAX); break;
        case ITEM_CMT: read_chunk_text_item(chunk_len, "cmt", d_comment, TAG_COMMENT_MAX); break;
        case ITEM_GNRE: read_chunk_gnre(chunk_len); break;
        case ITEM_TRKN: read_chunk_trkn(chunk_len); break;
        case ITEM_COVR: read_chunk_covr(chunk_len); break;
        default: break;  // items of no interest are skipped
    }
    return true;
}

void TagProcessor::read_chunk_meta(qtmovie_t* qt, uint32_t chunk_len) {
    unsigned char version[META_VERSION_SIZE];
    uint32_t body = chunk_len - QT_HEADER_SIZE;
    if (body < sizeof(version) || !ReadExact(version, sizeof(version))) return;
    walk_qt_container(qt, ATOM_META, body - META_VERSION_SIZE);
}

void TagProcessor::read_chunk_minf(qtmovie_t* qt, uint32_t chunk_len) {
    uint32_t left = chunk_len - QT_HEADER_SIZE;
    uint64_t chunk_start = Position();
    uint32_t child_len = 0;
    uint32_t type = 0;

    if (!read_qt_child_header(ATOM_MINF, left, &child_len, &type)) return;
    if (child_len != SMHD_SIZE) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "unexpected size in media info\n");
        return;
    }
    if (type != ATOM_SMHD) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "not a sound header! can't handle this.\n");
        return;
    }
    if (!skip_chunk_generic(chunk_start, child_len)) return;
    chunk_start += child_len;
    left -= child_len;

    if (!read_qt_child_header(ATOM_MINF, left, &child_len, &type)) return;
    if (type != ATOM_DINF) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "expected dinf, didn't get it.\n");
        return;
    }
    if (!skip_chunk_generic(chunk_start, child_len)) return;
    chunk_start += child_len;
    left -= child_len;

    if (!read_qt_child_header(ATOM_MINF, left, &child_len, &type)) return;
    if (type != ATOM_STBL) {
        LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "expected stbl, didn't get it.\n");
        return;
    }
    walk_qt_container(qt, ATOM_STBL, child_len - QT_HEADER_SIZE);
    left -= child_len;
    // The caller moves past what is left.
    if (left > 0) LIRAVA_LOG(tagproc_domain, LOG_ALWAYS, "oops\n");
}

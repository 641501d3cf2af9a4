// Measuring the audio after an ID3v2 tag: the first real MPEG frame (one that
// the next frame confirms, so a stray sync in junk is not taken for audio),
// its VBR header, the tags at the end, or a TTA header.

#include "tags/mpeg/mp3_info.h"

#include <cstring>
#include <memory>

#include "tags/ape/ape_format.h"
#include "tags/byte_order.h"
#include "tags/id3/id3_format.h"
#include "tags/mpeg/mpeg_frame.h"

namespace {

// The bytes after the ID3v2 tag searched for the first frame: room for junk
// and several of the largest frames (2881 bytes).
constexpr size_t SEARCH_WINDOW = 32 * 1024;
constexpr uint64_t MS_PER_SECOND = 1000;

// The end of the file read for the tags there: an APE footer before an ID3v1
// tag.
constexpr size_t END_WINDOW = APE_FOOTER_SIZE + ID3V1_TAG_SIZE;

// TTA: "TTA1", format, channels, bits per sample, sample rate, samples.
constexpr size_t TTA_HEADER_SIZE = 18;
constexpr size_t TTA_RATE_AT = 10, TTA_SAMPLES_AT = 14;

uint32_t capped_ms(uint64_t ms) {
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

// Where the audio starts: after the ID3v2 tag at the stream's start, its
// footer included; 0 without one.
uint64_t audio_start(CascadeStream* stream) {
    unsigned char header[ID3V2_HEADER_SIZE];
    if (!stream->Seek(0) || stream->Read(header, sizeof(header)) != sizeof(header)) return 0;
    return id3v2_tag_bytes(header);
}

// Where the audio ends: the stream's length less an ID3v1 tag and an APEv2
// tag before it; never before `start`.
uint64_t audio_end(CascadeStream* stream, uint64_t start) {
    uint64_t end = stream->GetLength();
    if (end <= start) return start;
    size_t size = end - start < END_WINDOW ? static_cast<size_t>(end - start) : END_WINDOW;
    unsigned char tail[END_WINDOW];
    if (!stream->Seek(end - size) || stream->Read(tail, size) != size) return end;
    size_t tail_end = size;
    if (tail_end >= ID3V1_TAG_SIZE && memcmp(tail + tail_end - ID3V1_TAG_SIZE, "TAG", 3) == 0)
        tail_end -= ID3V1_TAG_SIZE;
    if (tail_end >= APE_FOOTER_SIZE) {
        const unsigned char* footer = tail + tail_end - APE_FOOTER_SIZE;
        if (memcmp(footer, "APETAGEX", 8) == 0) {
            uint64_t tag = read_le32(footer + APE_FOOTER_TAG_SIZE_AT);
            if (read_le32(footer + APE_FOOTER_FLAGS_AT) & APE_FLAG_HAS_HEADER)
                tag += APE_FOOTER_SIZE;
            uint64_t before = end - size + tail_end;  // where the footer ends
            if (tag <= before - start) return before - tag;
        }
    }
    return end - size + tail_end;
}

bool same_stream(const MpegFrameHeader& a, const MpegFrameHeader& b) {
    return a.version == b.version && a.layer == b.layer && a.sample_rate == b.sample_rate;
}

// The first frame in `window` (of `size` bytes) that the frame after it
// confirms, or that ends the window exactly when `window_is_all` (the audio
// holds a single frame); its offset in *at, the next frame's header in *next
// (a copy of the first when there is none).
bool find_first_frame(const unsigned char* window, size_t size, bool window_is_all, size_t* at,
                      MpegFrameHeader* first, MpegFrameHeader* next) {
    for (size_t pos = 0; size >= MPEG_FRAME_HEADER_SIZE && pos <= size - MPEG_FRAME_HEADER_SIZE;
         ++pos) {
        if (!parse_mpeg_frame_header(window + pos, first)) continue;
        size_t follow = pos + first->frame_size;
        if (follow <= size && MPEG_FRAME_HEADER_SIZE <= size - follow) {
            if (!parse_mpeg_frame_header(window + follow, next) || !same_stream(*first, *next))
                continue;
        } else if (!(window_is_all && follow == size)) {
            continue;
        } else {
            *next = *first;
        }
        *at = pos;
        return true;
    }
    return false;
}

bool read_tta_info(const unsigned char* header, size_t size, Mp3Info* info) {
    if (size < TTA_HEADER_SIZE || memcmp(header, "TTA1", 4) != 0) return false;
    uint32_t rate = read_le32(header + TTA_RATE_AT);
    uint64_t samples = read_le32(header + TTA_SAMPLES_AT);
    if (rate == 0) return false;
    info->sample_rate = rate;
    info->duration_ms = capped_ms(samples * MS_PER_SECOND / rate);
    return info->duration_ms > 0;
}

// Fills `info` from the first frame at `frame_at` (file offset) of the audio
// that ends at `end`.
void measure_frames(const unsigned char* frame, size_t frame_room, uint64_t frame_at, uint64_t end,
                    const MpegFrameHeader& first, const MpegFrameHeader& next, Mp3Info* info) {
    info->sample_rate = first.sample_rate;
    MpegVbrHeader vbr{};
    bool has_vbr = parse_mpeg_vbr_header(frame, frame_room, first, &vbr);
    // The audio after a VBR header's frame: the header's own frame is silence
    // and its bitrate says nothing about the audio.
    uint64_t audio_from = has_vbr ? frame_at + first.frame_size : frame_at;
    uint64_t audio_bytes = end > audio_from ? end - audio_from : 0;
    const MpegFrameHeader& audio = has_vbr ? next : first;

    if (has_vbr && vbr.frames > 0) {
        uint64_t samples = static_cast<uint64_t>(vbr.frames) * first.samples_per_frame;
        if (vbr.has_lame) {
            info->encoder_delay = vbr.delay;
            info->encoder_padding = vbr.padding;
            uint64_t trimmed = static_cast<uint64_t>(vbr.delay) + vbr.padding;
            if (trimmed < samples) samples -= trimmed;
        }
        info->duration_ms = capped_ms(samples * MS_PER_SECOND / first.sample_rate);
        if (vbr.constant) {
            info->bitrate = audio.bitrate;
        } else if (info->duration_ms > 0) {
            info->bitrate =
                static_cast<uint32_t>(audio_bytes * 8 * MS_PER_SECOND / info->duration_ms);
        }
        return;
    }
    info->bitrate = audio.bitrate;
    info->duration_ms = capped_ms(audio_bytes * 8 * MS_PER_SECOND / audio.bitrate);
}

}  // namespace

bool read_mp3_info(CascadeStream* stream, Mp3Info* info) {
    *info = Mp3Info{};
    if (!stream) return false;
    uint64_t start = audio_start(stream);
    uint64_t length = stream->GetLength();
    if (start >= length || !stream->Seek(start)) return false;
    uint64_t rest = length - start;
    size_t wanted = rest < SEARCH_WINDOW ? static_cast<size_t>(rest) : SEARCH_WINDOW;
    std::unique_ptr<unsigned char[]> window(new unsigned char[wanted]);
    size_t got = stream->Read(window.get(), wanted);

    if (read_tta_info(window.get(), got, info)) return true;

    size_t at = 0;
    MpegFrameHeader first{}, next{};
    if (!find_first_frame(window.get(), got, got == rest, &at, &first, &next)) return false;
    uint64_t end = audio_end(stream, start + at);
    measure_frames(window.get() + at, got - at, start + at, end, first, next, info);
    if (info->duration_ms == 0) {
        *info = Mp3Info{};
        return false;
    }
    return true;
}

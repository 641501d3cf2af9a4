// Walking Ogg pages: packets reassembled across pages as runs of file bytes,
// and the last page found backwards from the end.

#include "tags/ogg/ogg_packets.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "tags/byte_order.h"

namespace {

// Describes packets as file offsets and sizes and leaves their bytes in the file. read_page loads
// one page's segment table into the walker's members, and next consumes that table from where its
// previous call stopped, so one packet may end and another begin within a page. The runs it yields
// feed OggPacketStream, which maps positions in the packet to places in the file. The granule
// search scans backwards on its own and needs only a serial number, which the walker takes from
// the first page.
constexpr size_t PAGE_HEADER_SIZE = 27;
constexpr size_t TYPE_AT = 5, GRANULE_AT = 6, SERIAL_AT = 14, SEGMENTS_AT = 26;
constexpr unsigned char CONTINUED = 1;
constexpr unsigned char LAST_LACING = 255;  // a segment of 255 bytes goes on
// The largest page: its header, a full segment table and 255 full segments.
constexpr size_t PAGE_MAX = PAGE_HEADER_SIZE + 255 + 255 * 255;
// Pages read while looking for the packets of the first stream: enough for
// a packet of OGG_PACKET_MAX in full pages and some pages of other streams.
constexpr unsigned PAGES_MAX = 4096;
constexpr uint64_t NO_GRANULE = UINT64_MAX;

// Reads five bytes, so the caller must have that many at hand; both callers offer a whole page
// header.
bool is_page_header(const unsigned char* bytes) {
    return memcmp(bytes, "OggS", 4) == 0 && bytes[4] == 0;
}

}  // namespace

// Loads the next page of the walker's stream and resets the segment cursor. The page budget spans
// the walker's whole life and counts foreign pages too, which bounds the work on a long file.
bool OggPacketWalker::read_page() {
    uint64_t length = d_stream.GetLength();
    while (d_pages < PAGES_MAX) {
        ++d_pages;
        unsigned char header[PAGE_HEADER_SIZE];
        // Seeking each time lets callers move the file between packets, as read_packet_start does.
        if (!d_stream.Seek(d_next_page) ||
            d_stream.Read(header, sizeof(header)) != sizeof(header) || !is_page_header(header))
            return false;
        unsigned segments = header[SEGMENTS_AT];
        if (d_stream.Read(d_lacing, segments) != segments) return false;
        uint64_t data_size = 0;
        for (unsigned i = 0; i < segments; ++i) data_size += d_lacing[i];
        uint64_t data_at = d_next_page + PAGE_HEADER_SIZE + segments;
        // Comparing against what is left after data_at avoids a sum, and a page cut off by the
        // file's end is refused before any run points into it.
        if (data_at > length || data_size > length - data_at) return false;
        // Set before the serial check, so that skipping a foreign page still moves forward.
        d_next_page = data_at + data_size;

        uint32_t serial = read_le32(header + SERIAL_AT);
        if (!d_has_serial) {
            d_serial = serial;
            d_has_serial = true;
        } else if (serial != d_serial) {
            continue;  // a page of another logical stream
        }
        d_segments = segments;
        d_segment = 0;
        d_data_at = data_at;
        d_continued = (header[TYPE_AT] & CONTINUED) != 0;
        return true;
    }
    return false;
}

// Gathers one run per page until a lacing value below 255 ends the packet: 600 bytes are laced
// 255, 255, 90. On false, `runs` may hold part of a packet and should not be used.
bool OggPacketWalker::next(std::vector<OggRun>* runs) {
    runs->clear();
    uint64_t total = 0;
    bool started = false;
    for (;;) {
        if (d_segment == d_segments) {
            if (!read_page()) return false;
            // A packet still open must go on in this page; without the flag its remainder is lost.
            if (started && !d_continued) return false;
            if (!started && d_continued) {
                // The end of a packet we did not start with: skip it.
                while (d_segment < d_segments) {
                    unsigned char lacing = d_lacing[d_segment++];
                    d_data_at += lacing;
                    if (lacing < LAST_LACING) break;
                }
                continue;
            }
        }
        uint64_t run_at = d_data_at;
        uint64_t run_size = 0;
        bool ended = false;
        while (d_segment < d_segments) {
            unsigned char lacing = d_lacing[d_segment++];
            run_size += lacing;
            if (lacing < LAST_LACING) {
                ended = true;
                break;
            }
        }
        d_data_at += run_size;
        started = true;
        total += run_size;
        if (total > OGG_PACKET_MAX) return false;
        // A packet of exactly 255 bytes ends with a lacing of 0, which may fall on the next page;
        // that empty run is dropped but still ends the packet.
        if (run_size > 0) runs->push_back({run_at, run_size});
        if (ended) return true;
    }
}

OggPacketStream::OggPacketStream(CascadeStream& file, std::vector<OggRun> runs)
    : d_file(file), d_runs(std::move(runs)) {
    for (const OggRun& run : d_runs) d_length += run.size;
}

// Walks the runs in order, keeping each one's start within the packet. With runs of 100 and 50
// bytes and position 120, the first is passed over and reading starts 20 bytes into the second. A
// failed seek or short read ends the call with the count so far.
size_t OggPacketStream::Read(void* buffer, size_t size) {
    auto* out = static_cast<unsigned char*>(buffer);
    size_t done = 0;
    uint64_t run_start = 0;
    for (const OggRun& run : d_runs) {
        uint64_t run_end = run_start + run.size;
        if (done < size && d_position < run_end) {
            uint64_t inside = d_position - run_start;
            size_t piece =
                static_cast<size_t>(std::min<uint64_t>(size - done, run_end - d_position));
            if (!d_file.Seek(run.offset + inside)) break;
            size_t got = d_file.Read(out + done, piece);
            done += got;
            d_position += got;
            if (got < piece) break;
        }
        run_start = run_end;
    }
    return done;
}

bool OggPacketStream::Seek(uint64_t position) {
    // The end itself is a valid position; a read there returns 0.
    if (position > d_length) return false;
    d_position = position;
    return true;
}

size_t read_packet_start(CascadeStream& file, const std::vector<OggRun>& runs,
                         unsigned char* buffer, size_t size) {
    OggPacketStream packet(file, runs);
    return packet.Read(buffer, size);
}

bool ogg_last_granule(CascadeStream& stream, uint32_t serial, uint64_t* granule) {
    uint64_t length = stream.GetLength();
    // PAGE_MAX is 65307 bytes, so even the largest final page lies wholly in the tail.
    size_t size = static_cast<size_t>(std::min<uint64_t>(length, PAGE_MAX));
    if (size < PAGE_HEADER_SIZE || !stream.Seek(length - size)) return false;
    std::unique_ptr<unsigned char[]> tail(new unsigned char[size]);
    if (stream.Read(tail.get(), size) != size) return false;
    // Starts at the last offset where a full header fits. Testing before the decrement lets offset
    // 0 be tried without the unsigned index wrapping.
    for (size_t at = size - PAGE_HEADER_SIZE + 1; at-- > 0;) {
        const unsigned char* page = tail.get() + at;
        if (!is_page_header(page) || read_le32(page + SERIAL_AT) != serial) continue;
        uint64_t found = read_le64(page + GRANULE_AT);
        // A page on which no packet ends has no granule; an earlier one will.
        if (found == NO_GRANULE) continue;
        *granule = found;
        return true;
    }
    return false;
}

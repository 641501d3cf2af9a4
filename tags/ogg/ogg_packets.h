#pragma once
// Ogg pages and packets: the packets of a file's first logical stream located
// across as many pages as they span, and read as one stream without copying
// them, so a comment packet with a large picture costs no more memory than a
// small one. The last page's granule position gives the duration.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/cascade_stream.h"

// The largest packet accepted: comment packets with embedded pictures reach a
// few MiB; anything larger is taken for damage.
constexpr uint64_t OGG_PACKET_MAX = 16ull * 1024 * 1024;

// A run of packet bytes within one page.
struct OggRun {
    uint64_t offset;  // in the file
    uint64_t size;
};

// Finds the packets of the first logical stream in page order, starting at
// the stream's start. Checks each page's capture pattern, version, segment
// table and serial number (pages of other streams are skipped); the page
// checksums are not checked.
class OggPacketWalker {
  public:
    // `stream` is not owned and must outlive the walker.
    explicit OggPacketWalker(CascadeStream& stream) : d_stream(stream) {}

    // Locates the next packet: its runs in `runs` (replaced). False at the
    // stream's end, on a damaged page, a packet over OGG_PACKET_MAX, or a
    // packet that a page without the continuation flag cuts off.
    bool next(std::vector<OggRun>* runs);
    // The serial number of the first page's stream; 0 before it is read.
    uint32_t serial() const { return d_serial; }

  private:
    bool read_page();

    CascadeStream& d_stream;
    uint64_t d_next_page = 0;
    uint64_t d_data_at = 0;  // file offset of segment d_segment's bytes
    uint32_t d_serial = 0;
    bool d_has_serial = false;
    bool d_continued = false;  // the page just read continues a packet
    unsigned d_pages = 0;
    unsigned d_segments = 0;
    unsigned d_segment = 0;
    unsigned char d_lacing[255] = {};
};

// A stream over one packet's runs in the file: reads and seeks stay inside
// the packet; nothing is copied until read.
class OggPacketStream : public CascadeStream {
  public:
    // `file` is not owned and must outlive this stream.
    OggPacketStream(CascadeStream& file, std::vector<OggRun> runs);

    size_t Read(void* buffer, size_t size) override;
    bool Seek(uint64_t position) override;
    uint64_t GetPosition() const override { return d_position; }
    uint64_t GetLength() const override { return d_length; }

  private:
    CascadeStream& d_file;
    std::vector<OggRun> d_runs;
    uint64_t d_length = 0;
    uint64_t d_position = 0;
};

// Reads up to `size` bytes of the start of the packet at `runs` into
// `buffer`; the count read.
size_t read_packet_start(CascadeStream& file, const std::vector<OggRun>& runs,
                         unsigned char* buffer, size_t size);

// The granule position of the last page of stream `serial`, found within the
// last 64 KiB of `stream` (one read); false when there is no such page there
// or its granule position is unset (-1).
bool ogg_last_granule(CascadeStream& stream, uint32_t serial, uint64_t* granule);

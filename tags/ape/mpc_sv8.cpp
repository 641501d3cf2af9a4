// Duration of a Musepack stream version 8 file: "MPCK", then packets of a
// two-letter key, a size (a variable-length number that counts the key and
// itself) and the payload. The stream header packet "SH" holds the sample
// count, the silence at the beginning and the sample rate.

#include <cstddef>
#include <cstdint>

#include "tags/tag_processor.h"

namespace {

constexpr uint64_t MPC_SV8_MARKER_SIZE = 4;  // "MPCK"
constexpr size_t MPC_SV8_KEY_SIZE = 2;
// A variable-length number of more than 9 bytes (63 bits) is damage.
constexpr size_t MPC_SV8_MAX_NUMBER_BYTES = 9;
// The stream header comes first in the files encoders write; look no further
// than this many packets, all starting within this many bytes of the marker.
constexpr int MPC_SV8_MAX_PACKETS = 16;
constexpr uint64_t MPC_SV8_SEARCH_LIMIT = 64 * 1024;

// The stream header fields read: CRC, stream version, sample count,
// beginning silence, and the byte whose top 3 bits index the rate.
constexpr size_t MPC_SV8_CRC_SIZE = 4;
constexpr unsigned char MPC_SV8_STREAM_VERSION = 8;
constexpr size_t MPC_SV8_HEADER_FIELDS_MAX =
    MPC_SV8_CRC_SIZE + 1 + 2 * MPC_SV8_MAX_NUMBER_BYTES + 1;
constexpr unsigned MPC_SV8_RATE_SHIFT = 5;
constexpr unsigned long MPC_SV8_SAMPLE_RATES[4] = {44100, 48000, 37800, 32000};

// Reads the variable-length number at bytes[*pos] (7 bits a byte, the high
// bit set on every byte but the last) and moves *pos past it; false when it
// does not end within `size` bytes or within 9 bytes.
bool read_mpc_number(const unsigned char* bytes, size_t size, size_t* pos, uint64_t* value) {
    uint64_t number = 0;
    for (size_t count = 0; count < MPC_SV8_MAX_NUMBER_BYTES && *pos < size; ++count) {
        unsigned char byte = bytes[(*pos)++];
        number = (number << 7) | (byte & 0x7F);
        if (!(byte & 0x80)) {
            *value = number;
            return true;
        }
    }
    return false;
}

// Milliseconds of the stream header payload's first `size` bytes; 0 when
// they end before the rate byte, the version is not 8, the rate index is
// not in the table or the silence exceeds the samples.
unsigned long mpc_sv8_header_duration(const unsigned char* payload, size_t size) {
    size_t pos = MPC_SV8_CRC_SIZE;
    if (size <= pos || payload[pos++] != MPC_SV8_STREAM_VERSION) return 0;
    uint64_t samples = 0, silence = 0;
    if (!read_mpc_number(payload, size, &pos, &samples) ||
        !read_mpc_number(payload, size, &pos, &silence) || pos >= size)
        return 0;
    unsigned rate_index = payload[pos] >> MPC_SV8_RATE_SHIFT;
    if (rate_index >= sizeof(MPC_SV8_SAMPLE_RATES) / sizeof(MPC_SV8_SAMPLE_RATES[0]) ||
        silence > samples)
        return 0;
    uint64_t rate = MPC_SV8_SAMPLE_RATES[rate_index];
    uint64_t played = samples - silence;
    // Split so that no sample count of up to 63 bits overflows.
    return static_cast<unsigned long>(played / rate * 1000 + played % rate * 1000 / rate);
}

}  // namespace

unsigned long TagProcessor::mpc_sv8_duration() {
    uint64_t start = MPC_SV8_MARKER_SIZE;
    for (int packet = 0; packet < MPC_SV8_MAX_PACKETS; ++packet) {
        if (start > d_file_size || start - MPC_SV8_MARKER_SIZE >= MPC_SV8_SEARCH_LIMIT) return 0;
        unsigned char head[MPC_SV8_KEY_SIZE + MPC_SV8_MAX_NUMBER_BYTES];
        uint64_t left = d_file_size - start;
        size_t available = left < sizeof(head) ? static_cast<size_t>(left) : sizeof(head);
        if (available <= MPC_SV8_KEY_SIZE || !SeekTo(start) || !ReadExact(head, available))
            return 0;
        size_t header_size = MPC_SV8_KEY_SIZE;
        uint64_t packet_size = 0;
        if (!read_mpc_number(head, available, &header_size, &packet_size) ||
            packet_size < header_size || packet_size > left)
            return 0;

        if (MatchTag(head, "SH", 2)) {
            unsigned char payload[MPC_SV8_HEADER_FIELDS_MAX];
            uint64_t payload_size = packet_size - header_size;
            size_t wanted = payload_size < sizeof(payload) ? static_cast<size_t>(payload_size)
                                                           : sizeof(payload);
            if (!SeekTo(start + header_size) || !ReadExact(payload, wanted)) return 0;
            return mpc_sv8_header_duration(payload, wanted);
        }
        if (MatchTag(head, "AP", 2) || MatchTag(head, "SE", 2)) return 0;
        start += packet_size;
    }
    return 0;
}

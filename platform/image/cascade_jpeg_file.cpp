// JPEG pictures through libjpeg-turbo: the compressed bytes read once from the
// stream, the decoder's DCT scaling to come near the size asked for, then area
// averaging to exactly that size.
//
// libjpeg reports fatal errors by calling error_exit, which must not return:
// ours jumps back to the setjmp of the function that drove the decoder. Only
// libjpeg's own frames lie between, and the functions that call setjmp keep
// every object with a destructor outside the jump's reach.

#include "platform/image/cascade_jpeg_file.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <algorithm>
#include <cmath>

#include "diag/log.h"
#include "platform/image/cascade_pixels.h"

namespace {

// Pieces in which Init reads the stream.
constexpr size_t READ_PIECE = 64 * 1024;
// The decoder's own memory (a progressive picture keeps all its
// coefficients); a picture that needs more fails.
constexpr long MAX_DECODER_MEMORY = 256l * 1024 * 1024;
// The DCT scaling factors libjpeg-turbo offers are n/8; beyond 8/8 we
// enlarge by resampling instead.
constexpr unsigned SCALE_DENOMINATOR = 8;

struct ErrorManager {
    jpeg_error_mgr pub;  // first, so libjpeg's pointer is ours
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

// Warnings (corrupt data, a premature end) are not fatal: the picture is
// shown as far as it could be decoded.
void ignore_message(j_common_ptr, int) {}

// Ends the decoding of a progressive picture with too many scans.
void limit_scans(j_common_ptr cinfo) {
    auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number <= CascadeJpegFile::MAX_SCANS) return;
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    snprintf(err->message, sizeof err->message, "more than %d scans", CascadeJpegFile::MAX_SCANS);
    longjmp(err->jump, 1);
}

// One decompressor with our error handling and scan limit. `open` runs
// under the caller's setjmp; the object is destroyed with the Decoder.
struct Decoder {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    jpeg_progress_mgr progress{};
    bool created = false;

    Decoder() {
        cinfo.err = jpeg_std_error(&err.pub);
        err.pub.error_exit = error_exit;
        err.pub.emit_message = ignore_message;
        progress.progress_monitor = limit_scans;
    }
    ~Decoder() {
        if (created) jpeg_destroy_decompress(&cinfo);
    }
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;

    // Creates the decompressor over `data` and reads the picture's header.
    void open(const std::vector<unsigned char>& data) {
        jpeg_create_decompress(&cinfo);
        created = true;
        cinfo.mem->max_memory_to_use = MAX_DECODER_MEMORY;
        cinfo.progress = &progress;
        jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
        jpeg_read_header(&cinfo, TRUE);
    }
};

// How each pixel of an axis of `out` pixels takes from an axis of `in`
// pixels: the source pixels its area covers, weighted by the part covered.
struct AxisTaps {
    std::vector<int> first;     // per output pixel: its first source pixel
    std::vector<int> count;     // per output pixel: how many source pixels
    std::vector<int> start;     // per output pixel: its first weight in `weight`
    std::vector<float> weight;  // sum to 1 per output pixel
};

AxisTaps area_taps(int in, int out) {
    AxisTaps taps;
    taps.first.resize(out);
    taps.count.resize(out);
    taps.start.resize(out);
    const double scale = static_cast<double>(in) / out;
    for (int i = 0; i < out; ++i) {
        const double from = i * scale;
        const double to = std::min((i + 1) * scale, static_cast<double>(in));
        const int first = std::min(static_cast<int>(from), in - 1);
        const int last = std::max(first, std::min(static_cast<int>(std::ceil(to)) - 1, in - 1));
        taps.first[i] = first;
        taps.count[i] = last - first + 1;
        taps.start[i] = static_cast<int>(taps.weight.size());
        for (int j = first; j <= last; ++j) {
            double covered = std::min(to, j + 1.0) - std::max(from, static_cast<double>(j));
            taps.weight.push_back(static_cast<float>(std::max(covered, 0.0) / (to - from)));
        }
    }
    return taps;
}

// The DCT scaling numerator (over SCALE_DENOMINATOR) that gives the smallest
// picture at least `width` x `height`; the full size when none does.
unsigned scale_numerator(CascadeDims picture, int width, int height) {
    for (unsigned n = 1; n < SCALE_DENOMINATOR; ++n) {
        // libjpeg rounds scaled sides up.
        long w = (static_cast<long>(picture.width) * n + SCALE_DENOMINATOR - 1) / SCALE_DENOMINATOR;
        long h =
            (static_cast<long>(picture.height) * n + SCALE_DENOMINATOR - 1) / SCALE_DENOMINATOR;
        if (w >= width && h >= height) return n;
    }
    return SCALE_DENOMINATOR;
}

// The red, green and blue of decoded pixel `p` of `components` bytes: RGB, or
// CMYK (stored inverted by Adobe's encoders, which mark their files).
inline void to_rgb(const JSAMPLE* p, int components, bool adobe_inverted, float rgb[3]) {
    if (components == 3) {
        rgb[0] = p[0];
        rgb[1] = p[1];
        rgb[2] = p[2];
        return;
    }
    for (int c = 0; c < 3; ++c) {
        int ink = adobe_inverted ? p[c] : 255 - p[c];
        int black = adobe_inverted ? p[3] : 255 - p[3];
        rgb[c] = ink * black / 255.0f;
    }
}

// Resamples one decoded row across into `out`: 3 floats per output column of
// `columns`.
void resample_row(const JSAMPLE* row, int components, bool adobe_inverted, const AxisTaps& taps,
                  int first_column, int columns, float* out) {
    for (int x = 0; x < columns; ++x) {
        const int i = first_column + x;
        float sum[3] = {0, 0, 0};
        const float* weight = taps.weight.data() + taps.start[i];
        const JSAMPLE* p = row + static_cast<size_t>(taps.first[i]) * components;
        for (int k = 0; k < taps.count[i]; ++k, p += components) {
            float rgb[3];
            to_rgb(p, components, adobe_inverted, rgb);
            sum[0] += weight[k] * rgb[0];
            sum[1] += weight[k] * rgb[1];
            sum[2] += weight[k] * rgb[2];
        }
        out[3 * x] = sum[0];
        out[3 * x + 1] = sum[1];
        out[3 * x + 2] = sum[2];
    }
}

inline unsigned char to_byte(float value) {
    return static_cast<unsigned char>(std::clamp(value + 0.5f, 0.0f, 255.0f));
}

// What the decoding leaves for the vertical pass: each decoded row already
// resampled across, and the taps down.
struct Resampling {
    std::vector<JSAMPLE> row;   // one decoded row
    std::vector<float> across;  // 3 floats per column of the source part, per decoded row
    AxisTaps columns;
    AxisTaps rows;
};

// The sides in the header of `data`; false when libjpeg fails (its message in
// decoder.err.message). The jump target is here; every object it must not
// skip belongs to the caller.
bool read_size(Decoder& decoder, const std::vector<unsigned char>& data, CascadeDims* size) {
    if (setjmp(decoder.err.jump)) return false;
    decoder.open(data);
    *size = {static_cast<int>(std::min<JDIMENSION>(decoder.cinfo.image_width, INT32_MAX)),
             static_cast<int>(std::min<JDIMENSION>(decoder.cinfo.image_height, INT32_MAX))};
    return true;
}

// Decodes `data` (a picture of `picture` size) DCT-scaled near `width` x
// `height` and resamples each row across to the columns of `source`, into
// `work`; false when libjpeg fails (its message in decoder.err.message).
bool decode_across(Decoder& decoder, const std::vector<unsigned char>& data, CascadeDims picture,
                   int width, int height, CascadeRect source, Resampling* work) {
    if (setjmp(decoder.err.jump)) return false;
    decoder.open(data);
    jpeg_decompress_struct& cinfo = decoder.cinfo;
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    cinfo.scale_num = scale_numerator(picture, width, height);
    cinfo.scale_denom = SCALE_DENOMINATOR;
    jpeg_calc_output_dimensions(&cinfo);
    const int components = cinfo.out_color_components;
    const bool adobe_inverted = cmyk && cinfo.saw_Adobe_marker;
    const size_t across_row = static_cast<size_t>(source.width) * 3;
    work->row.resize(static_cast<size_t>(cinfo.output_width) * components);
    work->across.assign(cinfo.output_height * across_row, 0.0f);
    work->columns = area_taps(static_cast<int>(cinfo.output_width), width);
    work->rows = area_taps(static_cast<int>(cinfo.output_height), height);

    jpeg_start_decompress(&cinfo);
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW rows_out[1] = {work->row.data()};
        const size_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, rows_out, 1) != 1) break;
        resample_row(work->row.data(), components, adobe_inverted, work->columns, source.x,
                     source.width, work->across.data() + y * across_row);
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

}  // namespace

bool CascadeJpegFile::Init(CascadeStream* stream, const char* name) {
    d_data.clear();
    d_size = {};
    d_name = name ? name : "";
    if (!stream) return false;
    std::vector<unsigned char> data;
    const uint64_t length = stream->GetLength();
    const uint64_t position = stream->GetPosition();
    if (length > position) data.reserve(std::min<uint64_t>(length - position, MAX_COMPRESSED_SIZE));
    for (;;) {
        size_t have = data.size();
        if (have > MAX_COMPRESSED_SIZE) return false;
        data.resize(have + READ_PIECE);
        size_t got = stream->Read(data.data() + have, READ_PIECE);
        data.resize(have + got);
        if (got == 0) break;
    }
    if (data.empty()) return false;

    Decoder decoder;
    CascadeDims size;
    if (!read_size(decoder, data, &size) || size.width < 1 || size.height < 1 ||
        size.width > CascadePixels::MAX_SIDE || size.height > CascadePixels::MAX_SIDE)
        return false;
    d_size = size;
    d_data = std::move(data);
    return true;
}

bool CascadeJpegFile::GetBitmapData(void* buffer, size_t buffer_size, CascadeRect source, int width,
                                    int height, unsigned flags) {
    if (d_data.empty() || !buffer || flags != 0) return false;
    if (width < 1 || height < 1 || width > CascadePixels::MAX_SIDE ||
        height > CascadePixels::MAX_SIDE)
        return false;
    if (source.IsEmpty() || source.x < 0 || source.y < 0 || source.width > width - source.x ||
        source.height > height - source.y)
        return false;
    const size_t row_bytes = static_cast<size_t>(source.width) * 3;
    if (buffer_size / row_bytes < static_cast<size_t>(source.height)) return false;

    Decoder decoder;
    Resampling work;
    if (!decode_across(decoder, d_data, d_size, width, height, source, &work)) {
        LIRAVA_LOG(image_domain, 4, "CascadeJpegFile %s: %s\n", d_name.c_str(),
                   decoder.err.message);
        return false;
    }

    unsigned char* out = static_cast<unsigned char*>(buffer);
    const size_t across_row = static_cast<size_t>(source.width) * 3;
    for (int y = 0; y < source.height; ++y) {
        const int i = source.y + y;
        const float* weight = work.rows.weight.data() + work.rows.start[i];
        unsigned char* pixel = out + y * row_bytes;
        for (int x = 0; x < source.width; ++x, pixel += 3) {
            float sum[3] = {0, 0, 0};
            const float* in = work.across.data() + work.rows.first[i] * across_row + 3 * x;
            for (int k = 0; k < work.rows.count[i]; ++k, in += across_row) {
                sum[0] += weight[k] * in[0];
                sum[1] += weight[k] * in[1];
                sum[2] += weight[k] * in[2];
            }
            // Green, blue, red: the order the bitmaps' expansion expects.
            pixel[0] = to_byte(sum[1]);
            pixel[1] = to_byte(sum[2]);
            pixel[2] = to_byte(sum[0]);
        }
    }
    return true;
}

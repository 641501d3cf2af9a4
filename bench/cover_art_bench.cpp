// Loading a cover: a 1000x1000 JPEG decoded through load_jpg to the 327x327
// cover-art picture (DCT scaling, area averaging, widening, the copy into the
// bitmap), from a memory stream so that the disk plays no part.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

#include <string>
#include <vector>

#include "platform/core/cascade_memory_stream.h"
#include "tags/coverart.h"

namespace {

// A 1000x1000 photo-like picture (smooth gradients and some detail) at
// quality 90, as cover art usually is.
std::string make_cover() {
    constexpr int SIDE = 1000;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = SIDE;
    cinfo.image_height = SIDE;
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(SIDE * 3);
    while (cinfo.next_scanline < SIDE) {
        const unsigned y = cinfo.next_scanline;
        for (unsigned x = 0; x < SIDE; ++x) {
            row[3 * x] = static_cast<JSAMPLE>(x * 255 / SIDE);
            row[3 * x + 1] = static_cast<JSAMPLE>(y * 255 / SIDE);
            row[3 * x + 2] = static_cast<JSAMPLE>(((x / 8) ^ (y / 8)) * 37);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::string bytes(reinterpret_cast<char*>(out), size);
    free(out);
    return bytes;
}

void BM_LoadJpegCover(benchmark::State& state) {
    const std::string cover = make_cover();
    LiravaCoverArt art;  // opens the zone
    CascadePixels target;
    target.Create({LiravaCoverArt::ART_SIDE, LiravaCoverArt::ART_SIDE});
    for (auto _ : state) {
        CascadeMemoryStream stream;
        stream.AttachMemory(cover.data(), cover.size());
        if (!LiravaCoverArt::load_jpg(&stream, &target)) state.SkipWithError("load_jpg failed");
        benchmark::DoNotOptimize(target.GetPixels());
    }
    state.counters["jpeg_bytes"] = static_cast<double>(cover.size());
}
BENCHMARK(BM_LoadJpegCover)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

#include "platform/audio/ffmpeg_functions.h"

#include "diag/log.h"
#include "platform/core/shared_library.h"

extern "C" {
#include <libavutil/macros.h>
}

namespace {

// The libraries by the major versions of the headers the program was built
// with, whose interfaces they keep.
constexpr const char* AVUTIL_LIBRARY = "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR);
constexpr const char* SWRESAMPLE_LIBRARY =
    "libswresample.so." AV_STRINGIFY(LIBSWRESAMPLE_VERSION_MAJOR);
constexpr const char* AVCODEC_LIBRARY = "libavcodec.so." AV_STRINGIFY(LIBAVCODEC_VERSION_MAJOR);
constexpr const char* AVFORMAT_LIBRARY = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);

// A library opened by its soname; null when it could not be.
struct FFmpegLibrary {
    const char* soname;
    void* handle;
};

// The open libraries, by their short names in FFMPEG_FUNCTIONS.
struct FFmpegLibraries {
    FFmpegLibrary avutil;
    FFmpegLibrary swresample;
    FFmpegLibrary avcodec;
    FFmpegLibrary avformat;
};

constexpr const char* WHO = "Audio player";

FFmpegLibrary open_library(const char* soname) {
    return {soname, open_shared_library(soname, audio_domain, WHO)};
}

// Loads every library and function; null when one is missing. What did load
// stays loaded for the life of the process.
const FFmpegFunctions* load_functions() {
    FFmpegLibraries libraries{open_library(AVUTIL_LIBRARY), open_library(SWRESAMPLE_LIBRARY),
                              open_library(AVCODEC_LIBRARY), open_library(AVFORMAT_LIBRARY)};
    if (!libraries.avutil.handle || !libraries.swresample.handle || !libraries.avcodec.handle ||
        !libraries.avformat.handle)
        return nullptr;
    static FFmpegFunctions functions;
    bool found = true;
#define FFMPEG_FIND_FUNCTION(library, name)                                                  \
    found = find_library_function(libraries.library.handle, libraries.library.soname, #name, \
                                  &functions.name, audio_domain, WHO) &&                     \
            found;
    FFMPEG_FUNCTIONS(FFMPEG_FIND_FUNCTION)
#undef FFMPEG_FIND_FUNCTION
    if (!found) return nullptr;
    functions.av_log_set_level(AV_LOG_QUIET);
    return &functions;
}

}  // namespace

const FFmpegFunctions* ffmpeg_functions() {
    static const FFmpegFunctions* const functions = load_functions();
    return functions;
}

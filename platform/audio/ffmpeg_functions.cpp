#include "platform/audio/ffmpeg_functions.h"

#include <dlfcn.h>

#include "diag/log.h"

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

// The open libraries, by their short names in FFMPEG_FUNCTIONS.
struct FFmpegLibraries {
    void* avutil;
    void* swresample;
    void* avcodec;
    void* avformat;
};

// Opens one library; null, logged, when it cannot be.
void* open_library(const char* name) {
    void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        LIRAVA_LOG(audio_domain, LOG_ALWAYS, "Audio player: cannot load %s: %s\n", name, dlerror());
    return library;
}

// Finds `name` in `library` into *function; false, logged, when it is missing.
template <typename Function>
bool find_function(void* library, const char* name, Function* function) {
    *function = reinterpret_cast<Function>(dlsym(library, name));
    if (!*function)
        LIRAVA_LOG(audio_domain, LOG_ALWAYS, "Audio player: FFmpeg has no %s: %s\n", name,
                   dlerror());
    return *function != nullptr;
}

// Loads every library and function; null when one is missing. What did load
// stays loaded for the life of the process.
const FFmpegFunctions* load_functions() {
    FFmpegLibraries libraries{open_library(AVUTIL_LIBRARY), open_library(SWRESAMPLE_LIBRARY),
                              open_library(AVCODEC_LIBRARY), open_library(AVFORMAT_LIBRARY)};
    if (!libraries.avutil || !libraries.swresample || !libraries.avcodec || !libraries.avformat)
        return nullptr;
    static FFmpegFunctions functions;
    bool found = true;
#define FFMPEG_FIND_FUNCTION(library, name) \
    found = find_function(libraries.library, #name, &functions.name) && found;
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

#pragma once
// The FFmpeg functions the audio player calls, taken from the libraries the
// first time a stream is decoded rather than linked: FFmpeg brings some
// eighty libraries of its own, and loading them costs a start that plays
// nothing (a headless start, a library being browsed) more processor time
// than anything else before the library is read.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

// Each function with the library it comes from.
#define FFMPEG_FUNCTIONS(X)                   \
    X(avutil, av_channel_layout_compare)      \
    X(avutil, av_channel_layout_copy)         \
    X(avutil, av_channel_layout_default)      \
    X(avutil, av_channel_layout_from_mask)    \
    X(avutil, av_channel_layout_uninit)       \
    X(avutil, av_frame_alloc)                 \
    X(avutil, av_frame_free)                  \
    X(avutil, av_frame_unref)                 \
    X(avutil, av_free)                        \
    X(avutil, av_freep)                       \
    X(avutil, av_get_sample_fmt_name)         \
    X(avutil, av_log_set_level)               \
    X(avutil, av_malloc)                      \
    X(swresample, swr_alloc_set_opts2)        \
    X(swresample, swr_convert)                \
    X(swresample, swr_free)                   \
    X(swresample, swr_get_out_samples)        \
    X(swresample, swr_init)                   \
    X(avcodec, av_packet_alloc)               \
    X(avcodec, av_packet_free)                \
    X(avcodec, av_packet_unref)               \
    X(avcodec, avcodec_alloc_context3)        \
    X(avcodec, avcodec_free_context)          \
    X(avcodec, avcodec_open2)                 \
    X(avcodec, avcodec_parameters_to_context) \
    X(avcodec, avcodec_receive_frame)         \
    X(avcodec, avcodec_send_packet)           \
    X(avformat, av_find_best_stream)          \
    X(avformat, av_read_frame)                \
    X(avformat, avformat_alloc_context)       \
    X(avformat, avformat_close_input)         \
    X(avformat, avformat_find_stream_info)    \
    X(avformat, avformat_open_input)          \
    X(avformat, avio_alloc_context)           \
    X(avformat, avio_context_free)

struct FFmpegFunctions {
#define FFMPEG_FUNCTION_POINTER(library, name) decltype(&::name) name;
    FFMPEG_FUNCTIONS(FFMPEG_FUNCTION_POINTER)
#undef FFMPEG_FUNCTION_POINTER
};

// Every function, the libraries loaded (and FFmpeg's own messages silenced:
// damaged files are reported through the playback result) on the first call;
// null when a library or a function is missing, which is logged on that
// call. Thread-safe; the libraries stay loaded until the process ends.
const FFmpegFunctions* ffmpeg_functions();

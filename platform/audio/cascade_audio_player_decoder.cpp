#include "platform/audio/cascade_audio_player_decoder.h"

#include <cstdio>
#include <vector>

#include "diag/log.h"
#include "platform/audio/cascade_audio_player_input.h"
#include "platform/audio/ffmpeg_functions.h"

namespace {

using PlaybackResult = CascadeAudioPlayer::PlaybackResult;

// Data that keeps failing to decode is not audio the decoder knows, even
// when the demuxer accepted it (or an endless stream of it never ends).
constexpr int MAX_DECODE_ERRORS_IN_A_ROW = 100;

int AbortRequested(void* abort) {
    return static_cast<const std::atomic<bool>*>(abort)->load() ? 1 : 0;
}

// The FFmpeg objects of one stream, freed together.
class StreamDecoder {
  public:
    StreamDecoder(const FFmpegFunctions& ff, CascadeStream* stream, const AudioOutputFormat& output,
                  const std::atomic<bool>& abort, AudioSampleSink& sink)
        : d_ff(ff), d_input(ff, stream, abort), d_output(output), d_abort(abort), d_sink(sink) {}
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    PlaybackResult Run();

  private:
    // Finds the demuxer, the audio stream and its decoder.
    PlaybackResult Open();
    // Sends packets to the decoder until the data ends.
    PlaybackResult DecodePackets();
    // Takes every frame the decoder has ready. False when decoding must end
    // (*result says why).
    bool ReceiveFrames(PlaybackResult* result);
    // Resamples `frame` (null: what the resampler still holds) into the sink.
    bool Convert(const AVFrame* frame, PlaybackResult* result);
    // Sets the resampler up for `frame`'s format unless it is set up for it.
    bool PrepareResampler(const AVFrame* frame, PlaybackResult* result);
    // How a stream that stopped delivering data ended.
    PlaybackResult EndOfData(int error) const;

    const FFmpegFunctions& d_ff;
    AudioStreamInput d_input;
    const AudioOutputFormat& d_output;
    const std::atomic<bool>& d_abort;
    AudioSampleSink& d_sink;

    AVFormatContext* d_format = nullptr;
    AVCodecContext* d_codec = nullptr;
    SwrContext* d_resampler = nullptr;
    AVPacket* d_packet = nullptr;
    AVFrame* d_frame = nullptr;
    int d_stream_index = -1;
    // The input the resampler is set up for.
    AVChannelLayout d_in_layout{};
    int d_in_format = AV_SAMPLE_FMT_NONE;
    int d_in_rate = 0;
    std::vector<uint8_t> d_converted;
    long d_frames_decoded = 0;
    int d_errors_in_a_row = 0;
};

StreamDecoder::~StreamDecoder() {
    d_ff.av_frame_free(&d_frame);
    d_ff.av_packet_free(&d_packet);
    d_ff.swr_free(&d_resampler);
    d_ff.av_channel_layout_uninit(&d_in_layout);
    d_ff.avcodec_free_context(&d_codec);
    d_ff.avformat_close_input(&d_format);
}

PlaybackResult StreamDecoder::Run() {
    PlaybackResult result = Open();
    if (result != CascadeAudioPlayer::PLAYBACK_OK) return result;
    return DecodePackets();
}

PlaybackResult StreamDecoder::Open() {
    d_format = d_ff.avformat_alloc_context();
    d_packet = d_ff.av_packet_alloc();
    d_frame = d_ff.av_frame_alloc();
    if (!d_input.context() || !d_format || !d_packet || !d_frame) {
        return CascadeAudioPlayer::PLAYBACK_UNKNOWN_ERROR;
    }
    d_format->pb = d_input.context();
    d_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    d_format->interrupt_callback.callback = &AbortRequested;
    d_format->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(&d_abort);
    // The data decides the format; on failure the context is freed and nulled.
    if (d_ff.avformat_open_input(&d_format, nullptr, nullptr, nullptr) < 0) {
        if (d_abort.load()) return CascadeAudioPlayer::PLAYBACK_STOPPED;
        if (d_input.read_failed()) return CascadeAudioPlayer::PLAYBACK_STREAM_READ_ERROR;
        return CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT;
    }
    // Fills in what the headers leave open; the packets it reads are kept.
    if (d_ff.avformat_find_stream_info(d_format, nullptr) < 0 && d_abort.load()) {
        return CascadeAudioPlayer::PLAYBACK_STOPPED;
    }
    const AVCodec* codec = nullptr;
    d_stream_index = d_ff.av_find_best_stream(d_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    if (d_stream_index < 0 || !codec) return CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT;
    for (unsigned i = 0; i < d_format->nb_streams; ++i) {
        if (static_cast<int>(i) != d_stream_index) d_format->streams[i]->discard = AVDISCARD_ALL;
    }
    d_codec = d_ff.avcodec_alloc_context3(codec);
    if (!d_codec) return CascadeAudioPlayer::PLAYBACK_UNKNOWN_ERROR;
    if (d_ff.avcodec_parameters_to_context(d_codec, d_format->streams[d_stream_index]->codecpar) <
            0 ||
        d_ff.avcodec_open2(d_codec, codec, nullptr) < 0) {
        return CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT;
    }
    return CascadeAudioPlayer::PLAYBACK_OK;
}

PlaybackResult StreamDecoder::DecodePackets() {
    PlaybackResult result = CascadeAudioPlayer::PLAYBACK_OK;
    for (;;) {
        int status = d_ff.av_read_frame(d_format, d_packet);
        if (status < 0) {
            result = EndOfData(status);
            break;
        }
        if (d_packet->stream_index == d_stream_index) {
            status = d_ff.avcodec_send_packet(d_codec, d_packet);
            d_ff.av_packet_unref(d_packet);
            if (status < 0 && ++d_errors_in_a_row > MAX_DECODE_ERRORS_IN_A_ROW) {
                return d_frames_decoded > 0 ? CascadeAudioPlayer::PLAYBACK_STREAM_READ_ERROR
                                            : CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT;
            }
            if (!ReceiveFrames(&result)) return result;
        } else {
            d_ff.av_packet_unref(d_packet);
        }
    }
    if (result != CascadeAudioPlayer::PLAYBACK_OK) return result;
    // Drains the decoder, then the resampler.
    d_ff.avcodec_send_packet(d_codec, nullptr);
    if (!ReceiveFrames(&result) || (d_resampler && !Convert(nullptr, &result))) return result;
    if (d_frames_decoded == 0 && d_errors_in_a_row > 0) {
        return CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT;
    }
    return CascadeAudioPlayer::PLAYBACK_OK;
}

PlaybackResult StreamDecoder::EndOfData(int error) const {
    if (d_abort.load() || error == AVERROR_EXIT) return CascadeAudioPlayer::PLAYBACK_STOPPED;
    if (d_input.read_failed()) return CascadeAudioPlayer::PLAYBACK_STREAM_READ_ERROR;
    // Anything else is data the demuxer cannot take: a tag after the audio
    // that a stream read straight through runs into, or damage it cannot get past.
    if (error == AVERROR_EOF || d_frames_decoded > 0) return CascadeAudioPlayer::PLAYBACK_OK;
    return CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT;
}

bool StreamDecoder::ReceiveFrames(PlaybackResult* result) {
    for (;;) {
        int status = d_ff.avcodec_receive_frame(d_codec, d_frame);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF) return true;
        if (status < 0) {
            // A damaged frame: skip it, unless nothing but damage follows.
            if (++d_errors_in_a_row > MAX_DECODE_ERRORS_IN_A_ROW) {
                *result = d_frames_decoded > 0 ? CascadeAudioPlayer::PLAYBACK_STREAM_READ_ERROR
                                               : CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT;
                return false;
            }
            continue;
        }
        d_errors_in_a_row = 0;
        ++d_frames_decoded;
        bool converted = Convert(d_frame, result);
        d_ff.av_frame_unref(d_frame);
        if (!converted) return false;
    }
}

bool StreamDecoder::PrepareResampler(const AVFrame* frame, PlaybackResult* result) {
    if (d_resampler && frame->format == d_in_format && frame->sample_rate == d_in_rate &&
        d_ff.av_channel_layout_compare(&frame->ch_layout, &d_in_layout) == 0) {
        return true;
    }
    if (frame->sample_rate <= 0) {
        *result = CascadeAudioPlayer::PLAYBACK_UNSUPPORTED_SAMPLE_RATE;
        return false;
    }
    if (frame->ch_layout.nb_channels <= 0) {
        *result = CascadeAudioPlayer::PLAYBACK_UNKNOWN_FORMAT;
        return false;
    }
    // What the old set-up still holds belongs before the new frame.
    if (d_resampler && !Convert(nullptr, result)) return false;
    d_ff.swr_free(&d_resampler);
    d_ff.av_channel_layout_uninit(&d_in_layout);
    if (d_ff.av_channel_layout_copy(&d_in_layout, &frame->ch_layout) < 0) {
        *result = CascadeAudioPlayer::PLAYBACK_UNKNOWN_ERROR;
        return false;
    }
    d_in_format = frame->format;
    d_in_rate = frame->sample_rate;
    // Channels without names are taken in FFmpeg's usual order for their count.
    AVChannelLayout in_layout{};
    if (d_in_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
        d_ff.av_channel_layout_default(&in_layout, d_in_layout.nb_channels);
    } else {
        d_ff.av_channel_layout_copy(&in_layout, &d_in_layout);
    }
    AVChannelLayout out_layout{};
    d_ff.av_channel_layout_from_mask(&out_layout, d_output.channel_mask);
    int status = d_ff.swr_alloc_set_opts2(
        &d_resampler, &out_layout, d_output.sample_format, d_output.sample_rate, &in_layout,
        static_cast<AVSampleFormat>(d_in_format), d_in_rate, 0, nullptr);
    d_ff.av_channel_layout_uninit(&in_layout);
    d_ff.av_channel_layout_uninit(&out_layout);
    if (status < 0 || d_ff.swr_init(d_resampler) < 0) {
        LIRAVA_LOG(audio_domain, LOG_ALWAYS,
                   "Audio player: cannot resample %d Hz %d-channel %s audio\n", d_in_rate,
                   d_in_layout.nb_channels,
                   d_ff.av_get_sample_fmt_name(static_cast<AVSampleFormat>(d_in_format)));
        d_ff.swr_free(&d_resampler);
        *result = CascadeAudioPlayer::PLAYBACK_UNKNOWN_ERROR;
        return false;
    }
    return true;
}

bool StreamDecoder::Convert(const AVFrame* frame, PlaybackResult* result) {
    if (frame && !PrepareResampler(frame, result)) return false;
    int in_frames = frame ? frame->nb_samples : 0;
    int out_frames = d_ff.swr_get_out_samples(d_resampler, in_frames);
    if (out_frames <= 0) return true;
    size_t bytes = static_cast<size_t>(out_frames) * d_output.frame_bytes;
    if (d_converted.size() < bytes) d_converted.resize(bytes);
    uint8_t* out = d_converted.data();
    int converted = d_ff.swr_convert(
        d_resampler, &out, out_frames,
        frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in_frames);
    if (converted < 0) {
        *result = CascadeAudioPlayer::PLAYBACK_UNKNOWN_ERROR;
        return false;
    }
    if (converted > 0 && !d_sink.TakeSamples(d_converted.data(), static_cast<size_t>(converted) *
                                                                     d_output.frame_bytes)) {
        *result = CascadeAudioPlayer::PLAYBACK_STOPPED;
        return false;
    }
    return true;
}

}  // namespace

PlaybackResult DecodeAudioStream(CascadeStream* stream, const AudioOutputFormat& output,
                                 const std::atomic<bool>& abort, AudioSampleSink& sink) {
    const FFmpegFunctions* ff = ffmpeg_functions();
    if (!ff) return CascadeAudioPlayer::PLAYBACK_UNKNOWN_ERROR;
    StreamDecoder decoder(*ff, stream, output, abort, sink);
    return decoder.Run();
}

#include "platform/audio/cascade_audio_player_input.h"

#include <cstdio>

#include "platform/audio/ffmpeg_functions.h"

namespace {

// The demuxer's read size; large enough that a file is read in few calls.
constexpr int INPUT_BUFFER_BYTES = 32 * 1024;

}  // namespace

AudioStreamInput::AudioStreamInput(const FFmpegFunctions& ff, CascadeStream* stream,
                                   const std::atomic<bool>& abort)
    : d_ff(ff), d_stream(stream), d_abort(abort) {
    auto* buffer = static_cast<unsigned char*>(d_ff.av_malloc(INPUT_BUFFER_BYTES));
    if (!buffer) return;
    d_context =
        d_ff.avio_alloc_context(buffer, INPUT_BUFFER_BYTES, 0, this, &ReadPacket, nullptr, &Seek);
    if (!d_context) {
        d_ff.av_free(buffer);
        return;
    }
    d_context->seekable = stream->GetLength() > 0 ? AVIO_SEEKABLE_NORMAL : 0;
}

AudioStreamInput::~AudioStreamInput() {
    if (!d_context) return;
    // The context may have replaced its buffer; free the one it holds now.
    d_ff.av_freep(&d_context->buffer);
    d_ff.avio_context_free(&d_context);
}

int AudioStreamInput::ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* input = static_cast<AudioStreamInput*>(opaque);
    if (input->d_abort.load()) return AVERROR_EXIT;
    // The position is needed just once, for the seek test after the first data arrives.
    uint64_t before = input->d_seeking_checked ? 0 : input->d_stream->GetPosition();
    size_t count = input->d_stream->Read(buffer, static_cast<size_t>(size));
    if (count > 0 && !input->d_seeking_checked) {
        input->d_seeking_checked = true;
        if (!input->CheckSeeking(before, before + count)) {
            input->d_read_failed = true;
            return AVERROR(EIO);
        }
    }
    if (count > 0) return static_cast<int>(count);
    // A stop during the read can also make it return nothing; testing again keeps that from
    // counting as a read failure.
    if (input->d_abort.load()) return AVERROR_EXIT;
    uint64_t length = input->d_stream->GetLength();
    // No data at 600 of 1000 announced bytes is a failure, while at 1000, or with an unknown
    // length, it is the end.
    if (length > 0 && input->d_stream->GetPosition() < length) {
        input->d_read_failed = true;
        return AVERROR(EIO);
    }
    return AVERROR_EOF;
}

// After a first read from 0 to 32768, this seeks to 0 and then back to 32768, so the bytes already
// read stay valid for the demuxer. If the first seek is refused, reading simply goes on without
// seeking.
bool AudioStreamInput::CheckSeeking(uint64_t before, uint64_t after) {
    if (d_context->seekable == 0) return true;
    if (!d_stream->Seek(before)) {
        d_context->seekable = 0;
        return true;
    }
    return d_stream->Seek(after);
}

int64_t AudioStreamInput::Seek(void* opaque, int64_t offset, int whence) {
    auto* input = static_cast<AudioStreamInput*>(opaque);
    CascadeStream* stream = input->d_stream;
    uint64_t length = stream->GetLength();
    // FFmpeg may add this flag to any whence value, so it is removed before the comparisons.
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE) return length > 0 ? static_cast<int64_t>(length) : AVERROR(ENOSYS);
    if (length == 0) return AVERROR(ESPIPE);
    int64_t target;
    switch (whence) {
        case SEEK_SET: target = offset; break;
        case SEEK_CUR: target = static_cast<int64_t>(stream->GetPosition()) + offset; break;
        case SEEK_END: target = static_cast<int64_t>(length) + offset; break;
        default: return AVERROR(EINVAL);
    }
    if (target < 0 || !stream->Seek(static_cast<uint64_t>(target))) return AVERROR(EIO);
    return target;
}

#include "platform/audio/cascade_audio_player_device.h"

#include <cstdio>

#include "diag/log.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

namespace {

// What most music is recorded at; a device that prefers another rate says so.
constexpr int PREFERRED_RATE = 44100;
constexpr int PREFERRED_CHANNELS = 2;
// Frames per callback: about 46 ms at 44.1 kHz, so that SDL's thread and the
// callback wake some twenty times a second.
constexpr Uint16 CALLBACK_FRAMES = 2048;

// FFmpeg's name for an SDL sample format; AV_SAMPLE_FMT_NONE when it has none.
AVSampleFormat SampleFormatOf(SDL_AudioFormat format) {
    switch (format) {
        case AUDIO_U8: return AV_SAMPLE_FMT_U8;
        case AUDIO_S16SYS: return AV_SAMPLE_FMT_S16;
        case AUDIO_S32SYS: return AV_SAMPLE_FMT_S32;
        case AUDIO_F32SYS: return AV_SAMPLE_FMT_FLT;
        default: return AV_SAMPLE_FMT_NONE;
    }
}

// The channels SDL feeds for `channels` (SDL_audio.h lists the order); each
// order is the order of FFmpeg's bits, so the mask alone describes it. 0 for
// a count SDL does not define.
uint64_t ChannelMaskOf(int channels) {
    switch (channels) {
        case 1: return AV_CH_FRONT_CENTER;
        case 2: return AV_CH_LAYOUT_STEREO;
        case 3: return AV_CH_LAYOUT_STEREO | AV_CH_LOW_FREQUENCY;
        case 4: return AV_CH_LAYOUT_QUAD;
        case 5: return AV_CH_LAYOUT_QUAD | AV_CH_LOW_FREQUENCY;
        case 6: return AV_CH_LAYOUT_5POINT1;
        case 7: return AV_CH_LAYOUT_6POINT1;
        case 8: return AV_CH_LAYOUT_7POINT1;
        default: return 0;
    }
}

}  // namespace

AudioDevice::~AudioDevice() {
    Close();
}

bool AudioDevice::Open(SDL_AudioCallback callback, void* user) {
    if (d_id != 0) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        LIRAVA_LOG(audio_domain, LOG_ALWAYS, "Audio player: cannot start SDL audio: %s\n",
                   SDL_GetError());
        return false;
    }
    d_sdl_started = true;
    const int device_choice = SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_FORMAT_CHANGE |
                              SDL_AUDIO_ALLOW_CHANNELS_CHANGE;
    if (TryOpen(callback, user, device_choice) || TryOpen(callback, user, 0)) return true;
    LIRAVA_LOG(audio_domain, LOG_ALWAYS, "Audio player: cannot open an audio device: %s\n",
               SDL_GetError());
    Close();
    return false;
}

bool AudioDevice::TryOpen(SDL_AudioCallback callback, void* user, int allowed_changes) {
    SDL_AudioSpec wanted;
    SDL_zero(wanted);
    wanted.freq = PREFERRED_RATE;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = PREFERRED_CHANNELS;
    wanted.samples = CALLBACK_FRAMES;
    wanted.callback = callback;
    wanted.userdata = user;
    SDL_AudioSpec obtained;
    d_id = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, allowed_changes);
    if (d_id == 0) return false;
    AVSampleFormat format = SampleFormatOf(obtained.format);
    uint64_t mask = ChannelMaskOf(obtained.channels);
    if (format == AV_SAMPLE_FMT_NONE || mask == 0 || obtained.freq <= 0 || obtained.size == 0) {
        SDL_CloseAudioDevice(d_id);
        d_id = 0;
        return false;
    }
    d_format.sample_format = format;
    d_format.sample_rate = obtained.freq;
    d_format.channels = obtained.channels;
    d_format.channel_mask = mask;
    d_format.frame_bytes =
        static_cast<size_t>(SDL_AUDIO_BITSIZE(obtained.format) / 8) * obtained.channels;
    d_format.silence = obtained.silence;
    d_buffer_bytes = obtained.size;
    return true;
}

void AudioDevice::Close() {
    if (d_id != 0) {
        SDL_CloseAudioDevice(d_id);
        d_id = 0;
    }
    if (d_sdl_started) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        d_sdl_started = false;
    }
}

void AudioDevice::SetPaused(bool paused) {
    if (d_id != 0) SDL_PauseAudioDevice(d_id, paused ? 1 : 0);
}

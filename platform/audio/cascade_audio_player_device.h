#pragma once
// The SDL audio device the player feeds, and its sample format in FFmpeg's
// terms, so that the resampler can produce exactly what the device takes.

#include <SDL.h>

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/samplefmt.h>
}

// Packed (interleaved) samples as the device takes them.
struct AudioOutputFormat {
    AVSampleFormat sample_format = AV_SAMPLE_FMT_S16;
    int sample_rate = 0;
    int channels = 0;
    uint64_t channel_mask = 0;  // FFmpeg's AV_CH_* bits, in SDL's channel order
    size_t frame_bytes = 0;     // bytes of one sample of every channel
    uint8_t silence = 0;        // the byte value of a silent sample
};

class AudioDevice {
  public:
    AudioDevice() = default;
    // Close()s the device.
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Opens the default output of the driver SDL_AUDIODRIVER names (SDL's
    // choice when unset), paused, with `callback` pulling the samples on
    // SDL's audio thread. Takes the device's own rate, format and channel
    // count when FFmpeg can produce them, else 16-bit stereo that SDL
    // converts. False, with a message on standard output, when no device
    // can be opened.
    bool Open(SDL_AudioCallback callback, void* user);
    // Stops the callback (it has returned when this returns) and releases
    // the device. Nothing when not open.
    void Close();
    // Holds or restarts the callback. Never call it from the callback, nor
    // while holding a lock the callback takes.
    void SetPaused(bool paused);

    const AudioOutputFormat& format() const { return d_format; }
    // Bytes the callback is asked for at a time.
    size_t buffer_bytes() const { return d_buffer_bytes; }

  private:
    // Opens with SDL `allowed_changes`; false when SDL fails or the result
    // is something the resampler cannot produce (the device is closed again).
    bool TryOpen(SDL_AudioCallback callback, void* user, int allowed_changes);

    bool d_sdl_started = false;
    SDL_AudioDeviceID d_id = 0;
    AudioOutputFormat d_format;
    size_t d_buffer_bytes = 0;
};

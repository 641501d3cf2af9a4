/*
 * Scales packed samples in place by moving each one towards its format's silent value. The entry
 * point picks the sample type, a wider type for the arithmetic and the centre, and one template
 * does the work for them all.
 */
#include "platform/audio/cascade_audio_player_volume.h"

#include <cstring>

namespace {

// Scales samples of type T, centred on `centre`, through a wider type W so
// that the product cannot overflow.
template <typename T, typename W>
void ScaleAs(uint8_t* samples, size_t bytes, W centre, W volume, W volume_max) {
    size_t count = bytes / sizeof(T);
    for (size_t i = 0; i < count; ++i) {
        T sample;
        // Copying through a local avoids assuming that the byte buffer is aligned for T.
        memcpy(&sample, samples + i * sizeof(T), sizeof(T));
        // Multiplies before dividing, since volume / volume_max alone would be 0 in integers. An
        // unsigned 8-bit sample of 200 at half volume becomes 128 + 72 / 2 = 164.
        sample = static_cast<T>(centre + (static_cast<W>(sample) - centre) * volume / volume_max);
        memcpy(samples + i * sizeof(T), &sample, sizeof(T));
    }
}

}  // namespace

void ScaleAudioVolume(uint8_t* samples, size_t bytes, AVSampleFormat format, unsigned volume,
                      unsigned volume_max) {
    // Full volume skips the loop, and a larger value cannot amplify.
    if (volume >= volume_max) return;
    switch (format) {
        case AV_SAMPLE_FMT_U8:
            ScaleAs<uint8_t, int>(samples, bytes, 128, volume, volume_max);
            break;
        case AV_SAMPLE_FMT_S16: ScaleAs<int16_t, int>(samples, bytes, 0, volume, volume_max); break;
        case AV_SAMPLE_FMT_S32:
            ScaleAs<int32_t, int64_t>(samples, bytes, 0, volume, volume_max);
            break;
        case AV_SAMPLE_FMT_FLT:
            ScaleAs<float, float>(samples, bytes, 0.0f, static_cast<float>(volume),
                                  static_cast<float>(volume_max));
            break;
        default: break;
    }
}

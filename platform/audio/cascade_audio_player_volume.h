#pragma once
// Scales samples by the player's volume in place, on SDL's audio thread.

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/samplefmt.h>
}

// Multiplies the `bytes` of packed `format` samples at `samples` by
// `volume` / `volume_max` (`volume` at most `volume_max`; `volume_max`
// leaves them unchanged, 0 makes them silent). Formats other than U8, S16,
// S32 and FLT are left unchanged.
void ScaleAudioVolume(uint8_t* samples, size_t bytes, AVSampleFormat format, unsigned volume,
                      unsigned volume_max);

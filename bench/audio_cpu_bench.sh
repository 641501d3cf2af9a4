#!/usr/bin/env bash
# Audio player benchmark: the processor time of playing a 30 s MP3 and a 30 s
# FLAC (a tone over pink noise, 44.1 kHz stereo) in real time through SDL's
# disk driver, against ffmpeg decoding the same file as fast as it can, and
# the processor time of five seconds of pause. Builds Release in build-bench.
#
# Usage: bench/audio_cpu_bench.sh [WORK_DIR]    (default /tmp/lirava-audio-bench)
# Needs: cmake, ninja, ffmpeg, /usr/bin/time (apt-get install time).

set -euo pipefail

SOURCE=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-/tmp/lirava-audio-bench}
BUILD=$SOURCE/build-bench

for tool in cmake ninja ffmpeg /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "audio_cpu_bench: $tool is missing" >&2; exit 1; }
done

cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIRAVA_BENCH=ON \
      -DLIRAVA_TESTS=OFF > /dev/null
ninja -C "$BUILD" -j2 audio_cpu > /dev/null

mkdir -p "$WORK"
source_args=(-f lavfi -i "sine=frequency=220:sample_rate=44100:duration=30"
             -f lavfi -i "anoisesrc=color=pink:amplitude=0.2:sample_rate=44100:duration=30"
             -filter_complex "[0][1]amix=inputs=2,aformat=channel_layouts=stereo")
ffmpeg -loglevel error -y "${source_args[@]}" -c:a libmp3lame -b:a 192k "$WORK/song.mp3"
ffmpeg -loglevel error -y "${source_args[@]}" "$WORK/song.flac"

for file in "$WORK/song.mp3" "$WORK/song.flac"; do
    echo "== $(basename "$file")"
    /usr/bin/time -f "ffmpeg -f null, whole process: %U+%S s" \
        ffmpeg -loglevel error -i "$file" -f null -
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/played.raw" \
        /usr/bin/time -f "player, whole process: %U+%S s" \
        "$BUILD/bench/audio_cpu" "$file" 5 2>&1 | grep -v '^CRITICAL'
done
rm -f "$WORK/played.raw"

#!/usr/bin/env bash
# Scan benchmark: a full scan of 20,000 tagged MP3 files against the floor (a
# walk that opens every file and reads its first 4 KiB and last 128 bytes);
# the same for a mixed library of 20,000 tagged files, MP3, FLAC, Ogg Vorbis,
# Opus, M4A, WMA, WavPack, AIFF, WAV and Musepack in equal parts; and a start from a database
# of 100,000 songs with -n. Builds Release in build-bench. Scans and floors
# run with the page cache warm (each is run once before it is measured).
#
# Usage: bench/scan_bench.sh [WORK_DIR]    (default /tmp/lirava-scan-bench)
# Needs: cmake, ninja, ffmpeg, python3, /usr/bin/time (apt-get install time);
# mpcenc (apt-get install musepack-tools) for Musepack, left out without it.

set -euo pipefail

SOURCE=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-/tmp/lirava-scan-bench}
BUILD=$SOURCE/build-bench
FILES=20000
ARTISTS=500
ALBUMS=2000
DB_SONGS=100000
MIXED_FORMATS=(mp3 flac ogg opus m4a wma wv aiff wav)
if command -v mpcenc > /dev/null; then
    MIXED_FORMATS+=(mpc)
    MPC_NOTE=""
else
    MPC_NOTE="Musepack left out: mpcenc is missing (apt-get install musepack-tools)"
fi

for tool in cmake ninja ffmpeg python3 /usr/bin/time; do
    command -v "$tool" > /dev/null || { echo "scan_bench: $tool is missing" >&2; exit 1; }
done

cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIRAVA_BENCH=ON \
      -DLIRAVA_TESTS=OFF > /dev/null
ninja -C "$BUILD" -j2 lirava scan_floor make_db > /dev/null
LIRAVA=$BUILD/lirava

mkdir -p "$WORK"
LIBRARY=$WORK/library
if [ ! -f "$WORK/library.complete" ]; then
    echo "Making $FILES tagged MP3 files in $LIBRARY ..."
    rm -rf "$LIBRARY"
    mkdir -p "$LIBRARY"
    ffmpeg -loglevel error -y -f lavfi -i sine=d=0.5 -id3v2_version 0 -write_id3v1 0 \
           "$WORK/audio.mp3"
    python3 "$SOURCE/bench/make_tagged_library.py" "$WORK/audio.mp3" "$LIBRARY" \
            "$FILES" "$ARTISTS" "$ALBUMS"
    touch "$WORK/library.complete"
fi

# The mixed library is made again when the formats it should hold, or its
# generator, change.
MIXED=$WORK/mixed
MIXED_KEY="${MIXED_FORMATS[*]} $(cat "$SOURCE/bench/make_mixed_library.py" \
                              "$SOURCE/bench/make_tagged_library.py" | cksum)"
if [ "$(cat "$WORK/mixed.complete" 2> /dev/null)" != "$MIXED_KEY" ]; then
    echo "Making $FILES tagged files (${MIXED_FORMATS[*]}) in $MIXED ..."
    rm -rf "$MIXED" "$WORK/mixed.complete"
    mkdir -p "$MIXED"
    python3 "$SOURCE/bench/make_mixed_library.py" "$MIXED" "$FILES" "$ARTISTS" "$ALBUMS" \
            "${MIXED_FORMATS[@]}"
    echo "$MIXED_KEY" > "$WORK/mixed.complete"
fi

now() { date +%s.%N; }

# Waits until LOG has a line matching PATTERN, or the process PID has ended.
wait_for_line() {
    local log=$1 pattern=$2 pid=$3
    grep -q -m1 -- "$pattern" <(tail -n +1 -F --pid="$pid" "$log" 2> /dev/null) || true
}

# Runs lirava (under /usr/bin/time) with the home HOME_DIR and ARGS until its
# scanner has finished, then stops it. Sets SECONDS_TO_END and PEAK_KB, and
# with READS_DB=yes also SECONDS_TO_DB_READ.
run_lirava() {
    local reads_db=$1 home_dir=$2
    shift 2
    local log=$WORK/lirava.log
    : > "$log"
    local start
    start=$(now)
    CASCADE_HOME=$home_dir CASCADE_ECP_PORT=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen \
        /usr/bin/time -v -o "$WORK/lirava.time" "$LIRAVA" "$@" > "$log" 2>&1 &
    local time_pid=$!
    if [ "$reads_db" = yes ]; then
        wait_for_line "$log" "Done reading songs from database" "$time_pid"
        SECONDS_TO_DB_READ=$(echo "$(now) - $start" | bc)
    fi
    wait_for_line "$log" "After loading all songs" "$time_pid"
    SECONDS_TO_END=$(echo "$(now) - $start" | bc)
    local lirava_pid
    lirava_pid=$(pgrep -P "$time_pid" || true)
    [ -n "$lirava_pid" ] && kill -TERM "$lirava_pid"
    wait "$time_pid" || true
    grep -q "After loading all songs" "$log" || { echo "lirava did not finish; see $log" >&2; exit 1; }
    PEAK_KB=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/lirava.time")
}

# Runs the floor over the tree DIR. Sets FLOOR_SECONDS, FLOOR_KB and FLOOR_FILES.
run_floor() {
    local dir=$1
    /usr/bin/time -v -o "$WORK/floor.time" "$BUILD/bench/scan_floor" "$dir" > "$WORK/floor.log"
    FLOOR_SECONDS=$(awk -F': ' '/Elapsed \(wall clock\)/ {print $2}' "$WORK/floor.time" |
                    awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    FLOOR_KB=$(awk -F': ' '/Maximum resident set size/ {print $2}' "$WORK/floor.time")
    FLOOR_FILES=$(awk '{print $1}' "$WORK/floor.log")
}

# A full scan of the tree DIR with a fresh home. Sets what run_lirava sets.
run_scan() {
    rm -rf "${WORK:?}/home"
    run_lirava no "$WORK/home" -b -i -d 3 -s "$1"
}

echo "Warming the page cache ..."
run_floor "$LIBRARY"
run_scan "$LIBRARY"
run_floor "$MIXED"
run_scan "$MIXED"

echo "Measuring (page cache warm) ..."
run_floor "$LIBRARY"
run_scan "$LIBRARY"
SCAN_SECONDS=$SECONDS_TO_END
SCAN_KB=$PEAK_KB
SONGS_FOUND=$FLOOR_FILES
MP3_FLOOR_SECONDS=$FLOOR_SECONDS
MP3_FLOOR_KB=$FLOOR_KB

run_floor "$MIXED"
run_scan "$MIXED"
MIXED_SECONDS=$SECONDS_TO_END
MIXED_KB=$PEAK_KB
MIXED_FOUND=$FLOOR_FILES
MIXED_FLOOR_SECONDS=$FLOOR_SECONDS
MIXED_FLOOR_KB=$FLOOR_KB

echo "Making a database of $DB_SONGS songs ..."
rm -rf "$WORK/dbhome"
mkdir -p "$WORK/dbhome/apps/lirava"
"$BUILD/bench/make_db" "$WORK/dbhome/apps/lirava/.lirava_song.db" "$DB_SONGS" /music > /dev/null
# A first start writes the settings; then the measured start.
run_lirava yes "$WORK/dbhome" -b -n -d 3 -s /nonexistent
run_lirava yes "$WORK/dbhome" -b -n -d 3 -s /nonexistent
DB_READ_SECONDS=$SECONDS_TO_DB_READ
DB_ALL_SECONDS=$SECONDS_TO_END
DB_KB=$PEAK_KB
grep -q "found version 774 database file with $DB_SONGS records" "$WORK/lirava.log" ||
    { echo "the database was not read; see $WORK/lirava.log" >&2; exit 1; }

echo
echo "== Scan of $SONGS_FOUND files ($ARTISTS artists, $ALBUMS albums), page cache warm =="
printf "floor (open, read 4 KiB + 128 B):  %8.3f s   peak RSS %7d KiB\n" "$MP3_FLOOR_SECONDS" "$MP3_FLOOR_KB"
printf "lirava -b -i -s (full scan):       %8.3f s   peak RSS %7d KiB\n" "$SCAN_SECONDS" "$SCAN_KB"
printf "ratio scan / floor:                %8.2f   (goal: at most 2.2)\n" \
       "$(echo "$SCAN_SECONDS / $MP3_FLOOR_SECONDS" | bc -l)"
printf "memory per song (peak RSS / songs): %7.2f KiB\n" "$(echo "$SCAN_KB / $SONGS_FOUND" | bc -l)"
echo
echo "== Scan of $MIXED_FOUND mixed files (${MIXED_FORMATS[*]} in equal parts), page cache warm =="
if [ -n "$MPC_NOTE" ]; then echo "$MPC_NOTE"; fi
printf "floor (open, read 4 KiB + 128 B):  %8.3f s   peak RSS %7d KiB\n" "$MIXED_FLOOR_SECONDS" "$MIXED_FLOOR_KB"
printf "lirava -b -i -s (full scan):       %8.3f s   peak RSS %7d KiB\n" "$MIXED_SECONDS" "$MIXED_KB"
printf "ratio scan / floor:                %8.2f   (goal: at most 2.5)\n" \
       "$(echo "$MIXED_SECONDS / $MIXED_FLOOR_SECONDS" | bc -l)"
printf "memory per song (peak RSS / songs): %7.2f KiB\n" "$(echo "$MIXED_KB / $MIXED_FOUND" | bc -l)"
echo
echo "== Start from a database of $DB_SONGS songs (-n) =="
printf "database read and filed:           %8.3f s   (target: well under 1 s)\n" "$DB_READ_SECONDS"
printf "whole run (read, write back, sort): %7.3f s   peak RSS %7d KiB\n" "$DB_ALL_SECONDS" "$DB_KB"
printf "memory per song (peak RSS / songs): %7.2f KiB\n" "$(echo "$DB_KB / $DB_SONGS" | bc -l)"
echo "(times include program start-up and, for lirava, up to a few ms of log polling)"

#!/usr/bin/env bash
# Rescan benchmark: a start with its database (no -n) over an unchanged
# library of 100,000 songs, which lists the folders while it reads the
# database, finds every song file as the last start saw it (its stamps) and
# opens none, against the floor of the same walk with stat alone
# (scan_floor --stat-only). The files are empty: nothing reads them. Also
# checks that the database read and written back is byte for byte the file
# make_db wrote once rewritten (the write/read/write round trip). Pass a
# larger SONGS (1000000) for the million-song round trip and start.
#
# Usage: bench/rescan_bench.sh [WORK_DIR] [SONGS] [REPEAT] [ARTISTS ALBUMS]
#        (default /tmp/lirava-rescan-bench, 100000 songs, 5 runs, make_db's
#        own shape; ARTISTS ALBUMS as make_db takes them, such as 20000 80000)
#        LIRAVA=path/to/lirava times another build (default: build-bench's).
# Needs: cmake, ninja, python3.

set -euo pipefail

SOURCE=$(cd "$(dirname "$0")/.." && pwd)
WORK=${1:-/tmp/lirava-rescan-bench}
SONGS=${2:-100000}
REPEAT=${3:-5}
SHAPE=("${@:4:2}")
BUILD=$SOURCE/build-bench
LIRAVA=${LIRAVA:-$BUILD/lirava}

cmake -S "$SOURCE" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIRAVA_BENCH=ON \
      -DLIRAVA_TESTS=OFF > /dev/null
ninja -C "$BUILD" -j2 lirava scan_floor make_db > /dev/null

NAME=$SONGS${SHAPE[0]:+-${SHAPE[0]}x${SHAPE[1]}}
HOME_DIR=$WORK/home$NAME
MUSIC=$WORK/music$NAME
DB=$HOME_DIR/apps/lirava/.lirava_song.db
if [ ! -f "$WORK/music$NAME.complete" ]; then
    echo "Making $SONGS empty song files in $MUSIC ..."
    rm -rf "$MUSIC" "$HOME_DIR"
    mkdir -p "$(dirname "$DB")"
    "$BUILD/bench/make_db" "$DB" "$SONGS" "$MUSIC" "${SHAPE[@]}" > /dev/null
    # The paths make_db names: artist/album/NN-title.mp3.
    python3 - "$DB" <<'PY'
import os, struct, sys
data = open(sys.argv[1], "rb").read()
count = struct.unpack_from("<I", data, 4)[0]
pos = 8
for _ in range(count):
    lengths = struct.unpack_from("<7H", data, pos + 12)
    block = data[pos + 32:pos + 32 + sum(lengths) + 2]
    start = sum(lengths[:5])
    path = block[start:start + lengths[5] - 1].decode()
    os.makedirs(os.path.dirname(path), exist_ok=True)
    open(path, "wb").close()
    pos += 32 + sum(lengths) + 2
PY
    touch "$WORK/music$NAME.complete"
fi

export CASCADE_HOME=$HOME_DIR CASCADE_ECP_PORT=0 SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=offscreen

# Runs lirava with ARGS until its scanner has finished; prints the seconds.
run_lirava() {
    local log=$WORK/lirava.log start
    # A log left by the run before would match at once.
    rm -f "$log"
    start=$(date +%s.%N)
    "$LIRAVA" "$@" > "$log" 2>&1 &
    local pid=$!
    grep -q -m1 "After loading all songs" <(tail -n +1 -F --pid="$pid" "$log" 2> /dev/null) || true
    echo "$(date +%s.%N) - $start" | bc
    kill -TERM "$pid" 2> /dev/null || true
    wait "$pid" || true
    grep -q "After loading all songs" "$log" || { echo "lirava did not finish; see $log" >&2; exit 1; }
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# A first start writes the settings and the database in the program's order.
run_lirava -b -n -d 3 -s /nonexistent > /dev/null
cp "$DB" "$WORK/written.db"
run_lirava -b -n -d 3 -s /nonexistent > /dev/null
if cmp -s "$DB" "$WORK/written.db"; then ROUND_TRIP="byte-identical"; else ROUND_TRIP="DIFFERENT"; fi

"$BUILD/bench/scan_floor" --stat-only "$MUSIC" > /dev/null  # warm the cache
run_lirava -b -d 3 -s "$MUSIC" > /dev/null  # the stamps of the files, as a start leaves them
RESCANS=() FLOORS=() STARTS=()
for _ in $(seq "$REPEAT"); do
    FLOORS+=("$( { /usr/bin/env time -f %e "$BUILD/bench/scan_floor" --stat-only "$MUSIC" > /dev/null; } 2>&1 )")
    RESCANS+=("$(run_lirava -b -d 3 -s "$MUSIC")")
    STARTS+=("$(run_lirava -b -n -d 3 -s /nonexistent)")
done
FLOOR=$(printf '%s\n' "${FLOORS[@]}" | median)
RESCAN=$(printf '%s\n' "${RESCANS[@]}" | median)
START=$(printf '%s\n' "${STARTS[@]}" | median)
grep -q "found version 774 database file with $SONGS records" "$WORK/lirava.log" ||
    { echo "the database was not read; see $WORK/lirava.log" >&2; exit 1; }

echo "== Rescan of an unchanged library of $SONGS songs with its database, median of $REPEAT =="
printf "floor (walk with stat only):        %8.3f s\n" "$FLOOR"
printf "lirava -b -s (database, then walk): %8.3f s\n" "$RESCAN"
printf "ratio rescan / floor:               %8.2f   (goal: at most 2)\n" \
       "$(echo "$RESCAN / $FLOOR" | bc -l)"
printf "lirava -b -n (database only):       %8.3f s\n" "$START"
echo "database written, read and written again: $ROUND_TRIP"

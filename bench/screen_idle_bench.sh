#!/usr/bin/env bash
# The processor use of an idle main window: starts build/release/lirava with
# its screen off screen and an empty library, waits until it is up, and
# reads its user and system time from /proc/PID/stat over 10 seconds.
# Usage: bench/screen_idle_bench.sh [PROGRAM]
set -euo pipefail
program=${1:-build/release/lirava}
work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/empty"
CASCADE_HOME="$work/home" CASCADE_ECP_PORT=0 SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy \
  "$program" -i -s "$work/empty" >"$work/out" 2>&1 &
pid=$!
for _ in $(seq 100); do
  grep -q "Control channel listening" "$work/out" && break
  sleep 0.1
done
sleep 2
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
before=$(ticks)
sleep 10
after=$(ticks)
awk -v a="$after" -v b="$before" -v hz="$hz" \
  'BEGIN { printf "idle main window: %.2f%% of a core over 10 s (%d ticks at %d Hz)\n", (a - b) * 100 / hz / 10, a - b, hz }'

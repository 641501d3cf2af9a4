#!/usr/bin/env bash
# Soaks the screen under a storm: the stress test of test_integration with
# SECONDS of song changes every 5 ms, then KEYS random remote keys, in the
# AddressSanitizer build that scripts/test makes (build/asan).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
keys=${2:-100000}
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLIRAVA_SANITIZE=ON >/dev/null
cmake --build build/asan --target test_integration lirava liravactl
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp" LIRAVA_STRESS_SECONDS=$seconds \
  LIRAVA_STRESS_KEYS=$keys build/asan/tests/test_integration --gtest_filter='ScreenStress*'

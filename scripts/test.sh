#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test. With CI=true (or SANITIZE=1) the suite runs once more,
# built with AddressSanitizer, UndefinedBehaviorSanitizer and LeakSanitizer, in build-asan/,
# and every fuzz target runs 50,000 repeatable inputs (scripts/fuzz.sh, in build-fuzz/). With
# CI=true every build takes warnings as errors.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
# Again as our users run them: Italian locale, comma decimals, Italian buttons.
LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8 ctest --test-dir build --output-on-failure --parallel "$(nproc)"

if [[ ${CI:-} == true || ${SANITIZE:-} == 1 ]]; then
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUIRLANO_SANITIZE=ON \
        -DQUIRLANO_BENCH=OFF -DQUIRLANO_WERROR=$([[ ${CI:-} == true ]] && echo ON || echo OFF)
    cmake --build build-asan --parallel "$(nproc)"
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        LANG=it_IT.UTF-8 LC_ALL=it_IT.UTF-8 \
        ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"
    FUZZ_RUNS=50000 scripts/fuzz.sh 900
fi

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang, ASan and UBSan, and runs each for a given time.
#   scripts/fuzz.sh SECONDS [TARGET...]     e.g. scripts/fuzz.sh 60 fuzz_wav fuzz_metafile
# The build goes to build-fuzz/ (FUZZ_BUILD_DIR to change it). Each target keeps the inputs it
# found in BUILD/fuzz-corpus/TARGET, so later runs start where earlier ones stopped; what it
# finds goes to BUILD/fuzz-crashes/TARGET. Exits non-zero when any target found a problem.
# FUZZ_RUNS=N makes a run repeatable, as CI wants it: N inputs from the seeds alone, with a fixed
# random seed, SECONDS only as an upper bound, and a generous time per input.
set -euo pipefail
# Read whole before it runs: runs last long, and the file may change meanwhile.
{
cd "$(dirname "$0")/.."
src=$(pwd)

if [[ $# -lt 1 || ! $1 =~ ^[0-9]+$ || $1 -lt 1 ]]; then
    echo "Uso: $0 SECONDI [BERSAGLIO...]" >&2
    exit 2
fi
seconds=$1
shift

all=(fuzz_settings fuzz_letter_table fuzz_dictionary fuzz_metafile fuzz_svg fuzz_wav fuzz_units
    fuzz_text_file fuzz_file_names fuzz_progress)
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=("${all[@]}")
for t in "${targets[@]}"; do
    [[ " ${all[*]} " == *" $t "* ]] || { echo "Bersaglio sconosciuto: $t" >&2; exit 2; }
done

# The settings the readers' inputs need: the largest sensible file of each kind, and its words.
declare -A max_len=(
    [fuzz_settings]=4096 [fuzz_letter_table]=16384 [fuzz_dictionary]=32768
    [fuzz_metafile]=16384 [fuzz_svg]=16384 [fuzz_wav]=16384 [fuzz_units]=4096 [fuzz_text_file]=8192
    [fuzz_file_names]=256 [fuzz_progress]=16384
)
declare -A dict=(
    [fuzz_settings]=settings [fuzz_letter_table]=letter_table [fuzz_dictionary]=dictionary
    [fuzz_metafile]=metafile [fuzz_svg]=svg [fuzz_wav]=wav [fuzz_units]=text [fuzz_text_file]=text
    [fuzz_file_names]=file_names [fuzz_progress]=progress
)

scripts/install-deps.sh
# clang and its libFuzzer and sanitizer runtimes.
fuzz_packages=(clang libclang-rt-14-dev)
missing=()
for p in "${fuzz_packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
    sudo=()
    [[ $(id -u) -eq 0 ]] || sudo=(sudo)
    echo "Installo: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update
    "${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

build=${FUZZ_BUILD_DIR:-$src/build-fuzz}
CC=clang CXX=clang++ cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUIRLANO_FUZZ=ON -DQUIRLANO_TESTS=OFF -DQUIRLANO_BENCH=OFF \
    -DQUIRLANO_WERROR="$([[ ${CI:-} == true ]] && echo ON || echo OFF)" >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}" fuzz_seed_writer
fuzz/make_seeds.sh "$build/fuzz/fuzz_seed_writer" "$build/fuzz-seeds"

export QT_QPA_PLATFORM=offscreen
# Results must not depend on the locale the machine happens to have.
export LC_ALL=C.UTF-8
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$src/fuzz/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
summary=()
for t in "${targets[@]}"; do
    corpus=$build/fuzz-corpus/$t
    limits=(-max_total_time="$seconds" -timeout=10)
    if [[ -n ${FUZZ_RUNS:-} ]]; then
        corpus=$build/fuzz-corpus-repeatable/$t
        rm -rf "$corpus"
        limits=(-runs="$FUZZ_RUNS" -seed=1 -max_total_time="$seconds" -timeout=120)
    fi
    crashes=$build/fuzz-crashes/$t
    log=$build/fuzz-logs/$t.log
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    before=$(ls -A "$crashes")
    start=$(date +%s)
    status=0
    "$build/fuzz/$t" "${limits[@]}" -rss_limit_mb=2048 \
        -max_len="${max_len[$t]}" -dict="$src/fuzz/dict/${dict[$t]}.dict" \
        -artifact_prefix="$crashes/" -print_final_stats=1 \
        "$corpus" "$build/fuzz-seeds/$t" >"$log" 2>&1 || status=$?
    elapsed=$(($(date +%s) - start))
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    found=$(comm -13 <(echo "$before") <(ls -A "$crashes") | head -1)
    if [[ $status -eq 0 && -z "$found" ]]; then
        result="nessun problema"
    else
        failed=1
        result="PROBLEMA: ${found:+$crashes/$found} (registro: $log)"
    fi
    line=$(printf '%-18s %6d s %12s esecuzioni  %s' "$t" "$elapsed" "${runs:-?}" "$result")
    echo "$line"
    summary+=("$line")
done

echo
echo "Riepilogo:"
printf '%s\n' "${summary[@]}"
exit $failed
}

#!/usr/bin/env bash
# make fuzz: builds the fuzz targets with clang's libFuzzer (under ASan and UBSan) and runs
# each for FUZZ_SECONDS (default 60). Each target starts from its saved inputs in
# tests/inputs/<reader>/ and keeps what it finds in BUILD/corpus/<reader>/, so that later runs
# go on from there; a crash is written to BUILD/crashes/<reader>/ and the other targets still
# run. FUZZ_TARGETS="draw_ops image_file" runs only those. The summary gives each target's
# executions per second, executions run and crashes; the exit status is 1 when any crashed.
# A crasher belongs in tests/inputs/<reader>/, named for what it exercises, once it is fixed.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build-fuzz}"
seconds="${FUZZ_SECONDS:-60}"
jobs="${JOBS:-8}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DPINPRINT_FUZZ=ON -DPINPRINT_SANITIZE=ON -DPINPRINT_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$jobs"

targets="${FUZZ_TARGETS:-$(cd "$build/bin" && ls fuzz_* | sed 's/^fuzz_//')}"
summary=()
crashed=0
for reader in $targets; do
    corpus="$build/corpus/$reader"
    crashes="$build/crashes/$reader"
    log="$build/logs/$reader.log"
    mkdir -p "$corpus" "$crashes" "$(dirname "$log")"
    echo "fuzzing $reader for $seconds s"
    # libcups takes a line buffer of the header's bytes per line (up to 4 GiB) before our
    # checks see the header; the memory is never touched, so only the RSS limit (2 GiB, the
    # default) stands for that target, not libFuzzer's limit on a single malloc.
    flags=()
    if [ "$reader" = cups_raster ]; then flags=(-malloc_limit_mb=4200); fi
    status=0
    # A single input taking more than 25 s counts as a hang.
    "$build/bin/fuzz_$reader" -max_total_time="$seconds" -timeout=25 -print_final_stats=1 \
        "${flags[@]}" -artifact_prefix="$crashes/" "$corpus" "tests/inputs/$reader" >"$log" 2>&1 ||
        status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
    found=$(find "$crashes" -type f | wc -l)
    if [ "$status" -ne 0 ]; then
        crashed=1
        echo "  $reader stopped with status $status; see $log"
    fi
    summary+=("$(printf '%-14s %10s %12s %8s' "$reader" "${rate:-?}" "${runs:-?}" "$found")")
done

printf '\n%-14s %10s %12s %8s\n' target "execs/s" executions crashes
printf '%s\n' "${summary[@]}"
exit "$crashed"

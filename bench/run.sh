#!/usr/bin/env bash
# Runs every benchmark of a build (Release figures need a Release or RelWithDebInfo build)
# and keeps the results as JSON in BUILD/bench-results/.
set -euo pipefail
build=${1:-build}
out="$build/bench-results"
mkdir -p "$out"
for program in "$build"/bin/*_bench; do
    name=$(basename "$program")
    echo "== $name"
    "$program" --benchmark_out="$out/$name.json" --benchmark_out_format=json
done
# The CUPS raster filter against CUPS's rastertoepson, whole processes (Debian's cups package).
if [ -x /usr/lib/cups/filter/rastertoepson ] && [ -x "$build/bin/rastertopinprint" ]; then
    echo "== cups_filter_bench"
    python3 "$(dirname "$0")/cups_filter_bench.py" "$build" | tee "$out/cups_filter_bench.txt"
fi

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

# pinprint against Ghostscript and the CUPS chains on the same documents, pictures and
# rasters, as one table; then the memory of print jobs.
echo "== compare_peers"
python3 "$(dirname "$0")/compare_peers.py" "$build" | tee "$out/compare_peers.txt"
echo "== print_memory"
bash "$(dirname "$0")/print_memory.sh" "$build" | tee "$out/print_memory.txt"

# The printer application's job worker: time a page and memory, 1 page against 20.
echo "== app_worker_bench"
python3 "$(dirname "$0")/app_worker_bench.py" "$build" | tee "$out/app_worker_bench.txt"

#!/usr/bin/env bash
# pinprint against CUPS's rastertoepson on the same 20 bilevel pages of text at 180 x 180
# dpi, whole processes, in one run: pinprint reads them as one multi-image PBM
# (--scale 1 --dither threshold), rastertoepson as a CUPS raster with the 24-pin PPD that
# CUPS's ppdc makes from its sample drivers. Prints milliseconds a run and the ratio (the
# target is pinprint at least 3 times faster).
#
#     bench/compare_rastertoepson.sh [BUILD] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
filter=/usr/lib/cups/filter/rastertoepson
if [ ! -x "$filter" ]; then
    echo "compare_rastertoepson: $filter is missing (Debian's cups package has it)" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bin/make_bench_pages" "$work" 20
ppdc -d "$work" /usr/share/cups/drv/sample.drv 2>/dev/null

# Milliseconds a run of the command given, the mean of $runs runs after one to warm up.
mean_ms() {
    "$@" > /dev/null 2>&1
    local start end
    start=$(date +%s%N)
    for _ in $(seq "$runs"); do "$@" > /dev/null 2>&1; done
    end=$(date +%s%N)
    echo $(( (end - start) / runs / 1000 ))
}
pinprint_us=$(mean_ms "$build/bin/pinprint" print "$work/pages.pbm" --scale 1 --dither threshold \
    --profile lq-180 --quiet -o /dev/null)
cups_us=$(PPD="$work/epson24.ppd" mean_ms "$filter" 1 bench pages 1 "Resolution=180dpi" \
    "$work/pages.ras")
awk -v p="$pinprint_us" -v c="$cups_us" 'BEGIN {
    printf "20 pages at 180 x 180 dpi: pinprint %.1f ms, rastertoepson %.1f ms: %.2f times faster\n",
        p / 1000, c / 1000, c / p
}'

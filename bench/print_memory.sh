#!/usr/bin/env bash
# The memory of pinprint print, whole processes: the peak resident size of a 1-page and a
# 20-page job (the same, as a job holds the module's strip buffers and a few strips of
# source, never a page), and of a 10,000 x 10,000 PNG, which prints without being held whole
# (100 MB of pixels).
#
#     bench/print_memory.sh [BUILD]
set -euo pipefail
build=${1:-build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/one" "$work/twenty"
"$build/bin/make_bench_pages" "$work/one" 1
"$build/bin/make_bench_pages" "$work/twenty" 20
"$build/bin/make_bench_pages" --big-png "$work/big.png" 10000

peak_kib() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
pinprint="$build/bin/pinprint"
one=$(peak_kib "$pinprint" print "$work/one/pages.pbm" --scale 1 --quiet -o /dev/null)
twenty=$(peak_kib "$pinprint" print "$work/twenty/pages.pbm" --scale 1 --quiet -o /dev/null)
big=$(peak_kib "$pinprint" print "$work/big.png" --profile lq-360 --quiet -o /dev/null)
echo "peak resident size: 1 page $one KiB, 20 pages $twenty KiB, 10000 x 10000 PNG $big KiB"

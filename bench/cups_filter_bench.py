#!/usr/bin/env python3
"""rastertopinprint against CUPS's own rastertoepson: whole processes on the same raster.

For each of 120 x 72 (9-pin), 180 x 180 and 360 x 180 dpi (24-pin) it writes a 1-page and a
20-page raster of text-like pages (bench/write_bench_raster.cpp) and runs each filter on
both, REPEATS times, as CUPS runs it (the PPD in $PPD, the raster on standard input, the
stream to /dev/null). rastertoepson gets the PPD CUPS's sample driver file makes of it
(ppdc sample.drv: epson9.ppd, epson24.ppd). Reported, as medians:

  per page   (time of 20 pages - time of 1 page) / 19, in ms
  1 page     the time of a 1-page job, start-up included, in ms
  memory     the largest resident size with 1 page and with 20 pages, in KiB

  python3 bench/cups_filter_bench.py [BUILD] [REPEATS]
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

PAGES = 20
CASES = [
    # (name, x dpi, y dpi, width, height, rows a head pass, our PPD, CUPS's PPD)
    ("120x72", 120, 72, 960, 792, 8, "pinprint-9pin.ppd", "epson9.ppd"),
    ("180x180", 180, 180, 1440, 1980, 24, "pinprint-24pin.ppd", "epson24.ppd"),
    ("360x180", 360, 180, 2880, 1980, 24, "pinprint-24pin.ppd", "epson24.ppd"),
]
RASTERTOEPSON = "/usr/lib/cups/filter/rastertoepson"
# The per-page figures of both filters in one run, so that the machine's load is shared.


def run_once(program, ppd, raster, memory_file):
    """Wall time in seconds and largest resident size in KiB of one filter run. GNU time
    measures the memory: a child of this Python would count the interpreter it was forked
    from."""
    with open(raster, "rb") as source, open(os.devnull, "wb") as sink:
        started = time.perf_counter()
        status = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", memory_file, program, "1",
                                 "bench", "bench", "1", ""], stdin=source, stdout=sink,
                                stderr=subprocess.DEVNULL, env={"PPD": ppd,
                                                                "PATH": "/usr/bin:/bin"})
        elapsed = time.perf_counter() - started
    if status.returncode != 0:
        sys.exit(f"cups_filter_bench: {program} failed on {raster}")
    with open(memory_file) as report:
        return elapsed, int(report.read().split()[-1])


def measure(program, ppd, one, twenty, repeats):
    memory_file = one + ".time"
    ones, twenties, memory_one, memory_twenty = [], [], [], []
    for _ in range(repeats):
        t, m = run_once(program, ppd, one, memory_file)
        ones.append(t)
        memory_one.append(m)
        t, m = run_once(program, ppd, twenty, memory_file)
        twenties.append(t)
        memory_twenty.append(m)
    per_page = (statistics.median(twenties) - statistics.median(ones)) / (PAGES - 1)
    return {
        "per page ms": per_page * 1000,
        "1 page ms": statistics.median(ones) * 1000,
        "memory 1 KiB": max(memory_one),
        "memory 20 KiB": max(memory_twenty),
    }


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 7
    ours = os.path.join(build, "bin", "rastertopinprint")
    writer = os.path.join(build, "bin", "write_bench_raster")
    ppds = os.path.join(build, "share", "ppd", "pinprint")
    for needed in (ours, writer, RASTERTOEPSON):
        if not os.access(needed, os.X_OK):
            sys.exit(f"cups_filter_bench: {needed} is missing (build with benchmarks; "
                     "rastertoepson comes with Debian's cups package)")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["ppdc", "-d", folder, "/usr/share/cups/drv/sample.drv"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        print(f"{'resolution':<10} {'filter':<17} {'per page ms':>11} {'1 page ms':>10} "
              f"{'KiB 1 page':>10} {'KiB 20':>8}")
        for name, x, y, width, height, rows, our_ppd, their_ppd in CASES:
            one = os.path.join(folder, f"{name}-1.ras")
            twenty = os.path.join(folder, f"{name}-{PAGES}.ras")
            for path, pages in ((one, 1), (twenty, PAGES)):
                subprocess.run([writer, path, str(pages), str(width), str(height), str(x),
                                str(y), str(rows)], check=True)
            results = {
                "rastertopinprint": measure(ours, os.path.join(ppds, our_ppd), one, twenty,
                                            repeats),
                "rastertoepson": measure(RASTERTOEPSON, os.path.join(folder, their_ppd), one,
                                         twenty, repeats),
            }
            for filter_name, r in results.items():
                print(f"{name:<10} {filter_name:<17} {r['per page ms']:>11.2f} "
                      f"{r['1 page ms']:>10.2f} {r['memory 1 KiB']:>10} {r['memory 20 KiB']:>8}")
            ratio = results["rastertoepson"]["per page ms"] / max(
                results["rastertopinprint"]["per page ms"], 1e-6)
            print(f"{name:<10} {'speed-up a page':<17} {ratio:>11.1f}x")


if __name__ == "__main__":
    main()

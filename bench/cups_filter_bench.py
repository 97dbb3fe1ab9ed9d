#!/usr/bin/env python3
"""rastertopinprint against CUPS's own rastertoepson: whole processes on the same raster.

For each of 120 x 72 (9-pin), 180 x 180 and 360 x 180 dpi (24-pin) it writes a 1-page and a
20-page raster of text-like pages (bench/write_bench_raster.cpp; 1-bit and uncompressed,
as Ghostscript sends them) and runs each filter on
both, REPEATS times, as CUPS runs it (the PPD in $PPD, the raster on standard input, the
stream to /dev/null). rastertoepson gets the PPD CUPS's sample driver file makes of it
(ppdc sample.drv: epson9.ppd, epson24.ppd). Reported, as medians:

  cpu/page   (processor time of 20 pages - that of 1 page) / 19, in ms: user and system
             time, which other work on the machine does not inflate as it does wall time
  wall/page  the same in wall time
  1 page ms  the wall time of a 1-page job, start-up included
  memory     the largest resident size with 1 page and with 20 pages, in KiB
  speed-up   rastertoepson's processor time a page over rastertopinprint's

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


def run_once(program, ppd, raster, report_file):
    """Processor time (user and system) and wall time in seconds, and the largest resident
    size in KiB, of one filter run. The filter runs under GNU time, which measures its
    memory (a child of this Python would count the interpreter it was forked from); the
    processor time comes from wait4, in microseconds, and counts time's own little share."""
    with open(raster, "rb") as source, open(os.devnull, "wb") as sink:
        started = time.perf_counter()
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report_file, program, "1",
                                  "bench", "bench", "1", ""], stdin=source, stdout=sink,
                                 stderr=subprocess.DEVNULL,
                                 env={"PPD": ppd, "PATH": "/usr/bin:/bin"})
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - started
        child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode != 0:
        sys.exit(f"cups_filter_bench: {program} failed on {raster}")
    with open(report_file) as report:
        memory = int(report.read().split()[-1])
    return usage.ru_utime + usage.ru_stime, wall, memory


def measure(program, ppd, one, twenty, repeats):
    report_file = one + ".time"
    runs = {1: [], PAGES: []}
    for _ in range(repeats):
        for pages, raster in ((1, one), (PAGES, twenty)):
            runs[pages].append(run_once(program, ppd, raster, report_file))

    def median(pages, field):
        return statistics.median(run[field] for run in runs[pages])

    return {
        "cpu per page ms": (median(PAGES, 0) - median(1, 0)) / (PAGES - 1) * 1000,
        "wall per page ms": (median(PAGES, 1) - median(1, 1)) / (PAGES - 1) * 1000,
        "1 page ms": median(1, 1) * 1000,
        "memory 1 KiB": max(run[2] for run in runs[1]),
        "memory 20 KiB": max(run[2] for run in runs[PAGES]),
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
        print(f"{'resolution':<10} {'filter':<17} {'cpu/page ms':>11} {'wall/page ms':>12} "
              f"{'1 page ms':>10} {'KiB 1 page':>10} {'KiB 20':>8}")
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
                print(f"{name:<10} {filter_name:<17} {r['cpu per page ms']:>11.2f} "
                      f"{r['wall per page ms']:>12.2f} {r['1 page ms']:>10.2f} "
                      f"{r['memory 1 KiB']:>10} {r['memory 20 KiB']:>8}")
            ours_cpu = max(results["rastertopinprint"]["cpu per page ms"], 1e-3)
            ratio = results["rastertoepson"]["cpu per page ms"] / ours_cpu
            print(f"{name:<10} {'speed-up a page':<17} {ratio:>10.1f}x")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The printer application's job worker, whole processes: a 1-page and a 20-page job of US
fanfold pages at 180 dpi, 1-bit (as a PWG raster client sends text) and 8-bit grey (as PAPPL
hands over a picture), fed in the records the application sends (app/worker_protocol.hpp),
the stream to /dev/null. Reported, as medians of REPEATS runs:

  ms/page   (wall time of 20 pages - that of 1 page) / 19
  1 page    the wall time of a 1-page job, start-up and module loading included
  memory    the largest resident size with 1 page and with 20 pages, in KiB: a job holds
            the module's strip buffers and one strip of raster, never a page

  python3 bench/app_worker_bench.py [BUILD] [REPEATS]
"""

import os
import statistics
import struct
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT, MARGIN, DPI = 1530, 1980, 45, 180


def page_records(format_code, line_for):
    bytes_per_line = (WIDTH + 7) // 8 if format_code == 1 else WIDTH
    header = struct.pack("<8I", WIDTH, HEIGHT, bytes_per_line, format_code, MARGIN,
                         WIDTH - MARGIN, DPI, DPI)
    lines = b"".join(b"L" + line_for(y, bytes_per_line) for y in range(HEIGHT))
    return b"P" + header + lines + b"E"


PRINTED_ROWS = HEIGHT // 24 * 24  # the sheet's whole passes; the rows below stay blank


def text_line(y, size):
    # Lines of "text": 20 rows of dots in every 30, words of 40 dots between gaps.
    if y % 30 >= 20 or y >= PRINTED_ROWS:
        return bytes(size)
    return (b"\x5a\xa5\xff\x3c\x00" * size)[:size]


def grey_line(y, size):
    if y >= PRINTED_ROWS:
        return b"\xff" * size
    return bytes((x // 6 + y // 3) % 256 for x in range(size))


def run(worker, module, path, report):
    """Wall time in seconds and the largest resident size in KiB of one worker run, measured
    by GNU time, which sees the worker alone."""
    env = dict(os.environ, PINPRINT_MODULE=module)
    start = time.monotonic()
    with open(path, "rb") as stdin:
        subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report, worker, "raster", "--profile",
                        "lq-180"], stdin=stdin, stdout=subprocess.DEVNULL, env=env, check=True)
    wall = time.monotonic() - start
    with open(report) as f:
        return wall, int(f.read().split()[-1])


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    worker = os.path.join(build, "bin", "pinprint-app-worker")
    module = os.path.join(build, "bin", "libpinprint_driver.so")
    with tempfile.TemporaryDirectory() as work:
        for name, code, line_for in (("1-bit", 1, text_line), ("grey", 3, grey_line)):
            page = page_records(code, line_for)
            paths = {}
            for pages in (1, 20):
                paths[pages] = os.path.join(work, f"{name}-{pages}.bin")
                with open(paths[pages], "wb") as f:
                    f.write(page * pages)
            report = os.path.join(work, "time")
            one = [run(worker, module, paths[1], report) for _ in range(repeats)]
            twenty = [run(worker, module, paths[20], report) for _ in range(repeats)]
            wall1 = statistics.median(t for t, _ in one)
            wall20 = statistics.median(t for t, _ in twenty)
            print(f"{name:6} {(wall20 - wall1) / 19 * 1000:6.1f} ms/page  "
                  f"1 page {wall1 * 1000:6.1f} ms  "
                  f"memory {max(m for _, m in one)} KiB (1 page), "
                  f"{max(m for _, m in twenty)} KiB (20 pages)")


if __name__ == "__main__":
    main()

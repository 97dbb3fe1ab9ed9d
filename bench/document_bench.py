#!/usr/bin/env python3
"""pinprint print against Ghostscript's own ESC/P driver on the same documents: whole
processes, the documents of bench/make_bench_documents.py, 180 x 180 dpi (profile lq-180,
Ghostscript's lq850 device at -r180), the stream to /dev/null. Reported, as medians of
REPEATS runs:

  cpu/page   (processor time of the N-page job - that of the 1-page job) / (N - 1), in ms:
             user and system time, which other work on the machine inflates far less than
             wall time
  1 page     the processor time of the 1-page job, start-up included, in ms
  ratio      Ghostscript's cpu/page over pinprint's (above 1: pinprint is faster)

  python3 bench/document_bench.py [BUILD] [REPEATS]
"""

import os
import statistics
import subprocess
import sys
import tempfile

PAGES = 20
HERE = os.path.dirname(os.path.abspath(__file__))


def cpu_seconds(command):
    """The processor time (user and system) of one run of `command`, from wait4."""
    with open(os.devnull, "wb") as sink:
        child = subprocess.Popen(command, stdout=sink, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("document_bench: failed: " + " ".join(command))
    return usage.ru_utime + usage.ru_stime


def per_page(make_command, folder, name, repeats):
    """(cpu ms a page, cpu ms of the 1-page job), medians over `repeats` runs of each."""
    one = os.path.join(folder, f"{name}-1.pdf")
    many = os.path.join(folder, f"{name}-{PAGES}.pdf")
    cpu_seconds(make_command(one))  # warm the caches
    ones = [cpu_seconds(make_command(one)) for _ in range(repeats)]
    manys = [cpu_seconds(make_command(many)) for _ in range(repeats)]
    first = statistics.median(ones)
    return 1000 * (statistics.median(manys) - first) / (PAGES - 1), 1000 * first


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    pinprint = os.path.join(build, "bin", "pinprint")
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "make_bench_documents.py"), folder,
                        str(PAGES)], check=True)
        ours = lambda pdf: [pinprint, "print", pdf, "--profile", "lq-180", "--quiet", "-o",
                            os.devnull]
        theirs = lambda pdf: ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=lq850",
                              "-r180", "-sOutputFile=" + os.devnull, pdf]
        print(f"{'document, 180 dpi':<22} {'pinprint ms/page':>17} {'gs ms/page':>11} "
              f"{'ratio':>6} {'pinprint 1 page':>16} {'gs 1 page':>10}")
        for name in ("text", "photo"):
            our_page, our_one = per_page(ours, folder, name, repeats)
            their_page, their_one = per_page(theirs, folder, name, repeats)
            print(f"{name + ' PDF':<22} {our_page:17.1f} {their_page:11.1f} "
                  f"{their_page / our_page:6.2f} {our_one:16.1f} {their_one:10.1f}")


if __name__ == "__main__":
    main()

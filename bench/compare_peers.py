#!/usr/bin/env python3
"""pinprint against the peers Debian packages, as one table: whole processes on the same
inputs, processor time (user and system, from wait4, children included), medians of REPEATS
runs. Other work on the machine inflates processor time far less than wall time.

  per page   (time of the 20-page job - time of the 1-page job) / 19, in ms: what a page
             costs once the program runs
  1 page     the whole 1-page job, start-up included, in ms (pictures: one picture); for
             the filters it is mostly start-up
  ratio      the peer's time over pinprint's (above 1: pinprint is faster)

Inputs (made afresh in a temporary folder):
  text PDF   A4 pages of 60 lines of 10-point Helvetica and a rule
             (bench/make_bench_documents.py)
  photo PDF  A4 pages filled by a 1240 x 1754 RGB picture
  PNG, JPEG  that picture, rendered by pdftoppm at 150 dpi: 1240 x 1754, one page
  1-bit raster, 8-bit raster
             CUPS rasters of text-like pages (bench/write_bench_raster.cpp), uncompressed as
             Ghostscript sends them; the 8-bit one grey, with a grey band
Paths, all at 180 x 180 dpi unless named:
  print      `pinprint print` (profile lq-180) against Ghostscript's lq850 device (-r180)
  CUPS       the whole CUPS chain for the queue (cupsfilter -e, no cupsd): our 24-pin PPD,
             whose PDFs go from pdftopdf to pdftopinprint (pinprint print's job, no raster
             step), against CUPS's Epson 24-pin PPD (ppdc sample.drv), Ghostscript and
             rastertoepson
  filter     rastertopinprint against rastertoepson on the raster itself

  python3 bench/compare_peers.py [BUILD] [REPEATS]
"""

import os
import statistics
import subprocess
import sys
import tempfile

PAGES = 20
HERE = os.path.dirname(os.path.abspath(__file__))
SYSTEM_SERVER_BIN = "/usr/lib/cups"
RASTERTOEPSON = "/usr/lib/cups/filter/rastertoepson"


def cpu_ms(command, env=None, stdin=None):
    """Processor time of one run of `command` and the processes it waited for, in ms."""
    with open(os.devnull, "wb") as sink:
        source = open(stdin, "rb") if stdin else subprocess.DEVNULL
        child = subprocess.Popen(command, stdin=source, stdout=sink, stderr=subprocess.DEVNULL,
                                 env=env)
        _, status, usage = os.wait4(child.pid, 0)
        if stdin:
            source.close()
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit("compare_peers: failed: " + " ".join(command))
    return 1000 * (usage.ru_utime + usage.ru_stime)


def median_ms(run, repeats):
    run()  # warm the caches
    return statistics.median(run() for _ in range(repeats))


def per_page(run_one, run_many, repeats):
    one = median_ms(run_one, repeats)
    return (median_ms(run_many, repeats) - one) / (PAGES - 1), one


def cupsfilter_tree(folder, build):
    """A ServerBin of the system's filters and ours, for cupsfilter, and its configuration."""
    bin_folder = os.path.join(folder, "serverbin")
    os.makedirs(os.path.join(bin_folder, "filter"))
    for entry in os.listdir(SYSTEM_SERVER_BIN):
        if entry != "filter":
            os.symlink(os.path.join(SYSTEM_SERVER_BIN, entry), os.path.join(bin_folder, entry))
    for entry in os.listdir(os.path.join(SYSTEM_SERVER_BIN, "filter")):
        os.symlink(os.path.join(SYSTEM_SERVER_BIN, "filter", entry),
                   os.path.join(bin_folder, "filter", entry))
    for ours in ("rastertopinprint", "texttopinprint", "pdftopinprint"):
        target = os.path.abspath(os.path.join(build, "bin", ours))
        link = os.path.join(bin_folder, "filter", ours)
        if os.path.exists(target) and not os.path.lexists(link):
            os.symlink(target, link)
    conf = os.path.join(folder, "cups-files.conf")
    with open(conf, "w") as out:
        out.write(f"ServerBin {bin_folder}\nDataDir /usr/share/cups\n")
    return conf


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    pinprint = os.path.join(build, "bin", "pinprint")
    filter_ = os.path.join(build, "bin", "rastertopinprint")
    writer = os.path.join(build, "bin", "write_bench_raster")
    our_ppd = os.path.join(build, "share", "ppd", "pinprint", "pinprint-24pin.ppd")
    rows = []

    def row(name, ours, theirs, peer):
        rows.append((name, ours, theirs, peer))
        ratio = theirs[0] / ours[0] if ours[0] > 0 else float("inf")
        print(f"{name:<34} {ours[0]:9.2f} {theirs[0]:9.2f} {ratio:7.2f}  "
              f"{ours[1]:8.1f} {theirs[1]:8.1f}  {peer}", flush=True)

    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "make_bench_documents.py"), folder,
                        str(PAGES)], check=True)
        subprocess.run(["ppdc", "-d", folder, "/usr/share/cups/drv/sample.drv"], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        epson_ppd = os.path.join(folder, "epson24.ppd")
        conf = cupsfilter_tree(folder, build)
        photo = os.path.join(folder, "photo")
        subprocess.run(["pdftoppm", "-r", "150", "-png", "-singlefile",
                        os.path.join(folder, "photo-1.pdf"), photo], check=True)
        subprocess.run(["pdftoppm", "-r", "150", "-jpeg", "-singlefile",
                        os.path.join(folder, "photo-1.pdf"), photo], check=True)

        print(f"{'input, path (180 dpi)':<34} {'pinprint':>9} {'peer':>9} {'ratio':>7}  "
              f"{'1 page':>8} {'peer':>8}  peer")
        print(f"{'':<34} {'ms/page':>9} {'ms/page':>9} {'':>7}  {'ms':>8} {'ms':>8}")

        def document(name):
            return (os.path.join(folder, f"{name}-1.pdf"),
                    os.path.join(folder, f"{name}-{PAGES}.pdf"))

        def print_job(path):
            return lambda: cpu_ms([pinprint, "print", path, "--profile", "lq-180", "--quiet",
                                   "-o", os.devnull])

        def gs_job(path):
            return lambda: cpu_ms(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                   "-sDEVICE=lq850", "-r180", "-sOutputFile=" + os.devnull, path])

        def cups_job(ppd, path, *options):
            command = ["cupsfilter", "-e", "-c", conf, "-p", ppd, "-m", "printer/foo",
                       "-o", "Resolution=180dpi"]
            for option in options:
                command += ["-o", option]
            return lambda: cpu_ms(command + [path])

        for name in ("text", "photo"):
            one, many = document(name)
            row(f"{name} PDF, print", per_page(print_job(one), print_job(many), repeats),
                per_page(gs_job(one), gs_job(many), repeats), "gs -sDEVICE=lq850")
        for name in ("text", "photo"):
            one, many = document(name)
            row(f"{name} PDF, CUPS", per_page(cups_job(our_ppd, one), cups_job(our_ppd, many),
                                              repeats),
                per_page(cups_job(epson_ppd, one), cups_job(epson_ppd, many), repeats),
                "Epson PPD, rastertoepson")
        for extension, kind in (("png", "PNG"), ("jpg", "JPEG")):
            path = f"{photo}.{extension}"
            ours = median_ms(print_job(path), repeats)
            theirs = median_ms(cups_job(epson_ppd, path), repeats)
            row(f"{kind} 1240 x 1754, one picture", (ours, ours), (theirs, theirs),
                "imagetoraster, rastertoepson")

        cases = [("1-bit raster 120 x 72", 120, 72, 960, 792, 8, "pinprint-9pin.ppd",
                  "epson9.ppd", "1bit"),
                 ("1-bit raster 180 x 180", 180, 180, 1440, 1980, 24, "pinprint-24pin.ppd",
                  "epson24.ppd", "1bit"),
                 ("1-bit raster 360 x 180", 360, 180, 2880, 1980, 24, "pinprint-24pin.ppd",
                  "epson24.ppd", "1bit"),
                 ("8-bit raster 180 x 180", 180, 180, 1440, 1980, 24, "pinprint-24pin.ppd",
                  "epson24.ppd", "grey")]
        for name, x, y, width, height, pass_rows, ours_ppd, theirs_ppd, form in cases:
            paths = []
            for pages in (1, PAGES):
                path = os.path.join(folder, f"{form}-{x}x{y}-{pages}.ras")
                subprocess.run([writer, path, str(pages), str(width), str(height), str(x),
                                str(y), str(pass_rows), form], check=True)
                paths.append(path)

            def raster_job(program, ppd, path):
                env = {"PPD": ppd, "PATH": "/usr/bin:/bin"}
                return lambda: cpu_ms([program, "1", "bench", "bench", "1", ""], env, path)

            mine = os.path.join(build, "share", "ppd", "pinprint", ours_ppd)
            theirs = os.path.join(folder, theirs_ppd)
            row(name + ", filter",
                per_page(raster_job(filter_, mine, paths[0]), raster_job(filter_, mine, paths[1]),
                         repeats),
                per_page(raster_job(RASTERTOEPSON, theirs, paths[0]),
                         raster_job(RASTERTOEPSON, theirs, paths[1]), repeats), "rastertoepson")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The PDF renderers Debian packages, side by side on the benchmark documents: each renders
every page at 180 dpi in grey, text and line art without anti-aliasing, as `pinprint print`
asks for a page (bench/render_pdf_pages.cpp), against poppler's pdftoppm and Ghostscript's
pgmraw device doing the same alone. Whole processes, processor time (user and system),
medians of REPEATS runs; a page costs (20-page job - 1-page job) / 19.

  python3 bench/compare_pdf_renderers.py [BUILD] [REPEATS] [PREVIEWS]

With a PREVIEWS folder, page 2 of each document is kept there as a PGM from each renderer,
to compare what they print.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from compare_peers import PAGES, cpu_ms, per_page  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    previews = sys.argv[3] if len(sys.argv) > 3 else None
    program = os.path.join(build, "bin", "render_pdf_pages")
    renderers = {
        "poppler-cpp, a renderer a page": lambda path: [program, "cpp", path],
        "poppler core, Splash 8-bit kept": lambda path: [program, "splash8", path],
        "  the same, alpha put over white": lambda path: [program, "splash8a", path],
        "poppler core, Splash 1-bit kept": lambda path: [program, "splash1", path],
        "poppler-glib, cairo": lambda path: [program, "cairo", path],
        "pdftoppm -gray -aa no": lambda path: ["pdftoppm", "-r", "180", "-gray", "-aa", "no",
                                               "-aaVector", "no", path],
        "pdftoppm -mono": lambda path: ["pdftoppm", "-r", "180", "-mono", path],
        "gs pgmraw, 1 bit text": lambda path: ["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE",
                                               "-sDEVICE=pgmraw", "-r180",
                                               "-dTextAlphaBits=1", "-dGraphicsAlphaBits=1",
                                               "-sOutputFile=/dev/null", path],
    }
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, os.path.join(HERE, "make_bench_documents.py"), folder,
                        str(PAGES)], check=True)
        print(f"{'renderer, 180 dpi grey':<34} {'text':>8} {'photo':>8}  {'1 page:':>8} "
              f"{'text':>6} {'photo':>6}")
        print(f"{'':<34} {'ms/page':>8} {'ms/page':>8}  {'':>8} {'ms':>6} {'ms':>6}")
        for name, command in renderers.items():
            figures = {}
            for document in ("text", "photo"):
                one = os.path.join(folder, f"{document}-1.pdf")
                many = os.path.join(folder, f"{document}-{PAGES}.pdf")
                # pdftoppm writes its pages beside the output root: into the folder, away.
                if command(one)[0] == "pdftoppm":
                    def run(path, command=command):
                        return cpu_ms(command(path) + [os.path.join(folder, "page")])
                else:
                    def run(path, command=command):
                        return cpu_ms(command(path))
                figures[document] = per_page(lambda: run(one), lambda: run(many), repeats)
            print(f"{name:<34} {figures['text'][0]:8.2f} {figures['photo'][0]:8.2f}  "
                  f"{'':>8} {figures['text'][1]:6.1f} {figures['photo'][1]:6.1f}", flush=True)
        if previews:
            os.makedirs(previews, exist_ok=True)
            for document in ("text", "photo"):
                for renderer in ("cpp", "splash8", "splash8a", "splash1", "cairo"):
                    subprocess.run([program, renderer,
                                    os.path.join(folder, f"{document}-{PAGES}.pdf"), "2",
                                    os.path.join(previews, f"{document}-{renderer}.pgm")],
                                   check=True)


if __name__ == "__main__":
    main()

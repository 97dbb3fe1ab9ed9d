#!/usr/bin/env python3
"""Makes the previewer's fixtures: print streams of the raster drivers people already have,
each with the bitmap it was printed from.

A test page (a frame, diagonals, a disc, bars, lone dots and wide gaps, in colours for the
colour device) goes:

  - through Ghostscript's epson, eps9mid, eps9high, epsonc and lq850 devices, drawn 1:1 on
    the device's dot grid with a PostScript image, and
  - through CUPS's rastertoepson as a CUPS raster page, with the 9-pin and 24-pin PPDs that
    Debian's cups-ppdc builds from sample.drv, at each resolution they offer.

It writes NAME.prn (the stream), NAME.png (the page's bitmap: 1-bit grey, or RGB for the
colour device) and fixtures.txt into the output folder. A line of fixtures.txt names a
fixture, its source, its grid (horizontal and vertical dpi, pins), where the stream's first
dot lies in the bitmap, and how the dots compare:

  exact  every dot of the preview is a dot of the bitmap and the other way round;
  near   the driver leaves dots out and moves some by design (eps9mid prints every other
         dot in two of its three interleaved passes): no dot of the preview is more than a
         dot away from one of the bitmap, and most of the bitmap's dots print.

What the drivers do that the fixtures work around:

  - Ghostscript prints only inside a device's margins (.HWMargins), so the drawing keeps
    clear of them; the epson and eps9 devices count their left margin in 1/240 inch,
    whatever the resolution, so the stream starts that many dots into the page (a whole
    inch at 60 dpi). Their pages are 2 x 4/3 inches, the others' 3/2 x 2/3.
  - The lq850 device leaves out one of two dots side by side at 360 dpi, so its pages at
    that density are drawn with no two dots side by side.
  - rastertoepson leaves out the last (height mod 8) rows of a page, so every page is a
    multiple of 8 rows high at every resolution.

The tests compare the preview of each stream with its bitmap; they need neither package.

  python3 scripts/make_preview_fixtures.py -o tests/preview/fixtures

Needs Debian's ghostscript, cups (rastertoepson) and cups-ppdc; see scripts/install-deps.sh.
"""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
import zlib
from fractions import Fraction

POINTS_PER_INCH = 72
WIDE_PAGE = (Fraction(2), Fraction(4, 3))  # inches: room for the epson devices' margins
SMALL_PAGE = (Fraction(3, 2), Fraction(2, 3))
PAD = Fraction(1, 20)  # the drawing keeps this far inside a device's margins, in inches
EPSON_MARGIN_DPI = 240  # the epson and eps9 devices count their left margin in 1/240 inch

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
COLOURS = [(0, 0, 0), (255, 0, 0), (0, 255, 0), (0, 0, 255), (0, 255, 255), (255, 0, 255),
           (255, 255, 0)]

GHOSTSCRIPT = [
    # name, device, horizontal dpi, vertical dpi, pins of the printer it drives, comparison
    ("gs-epson-60x72", "epson", 60, 72, 9, "exact"),
    ("gs-epson-120x72", "epson", 120, 72, 9, "exact"),
    ("gs-epson-240x72", "epson", 240, 72, 9, "exact"),
    ("gs-eps9mid", "eps9mid", 240, 216, 9, "near"),
    ("gs-eps9high", "eps9high", 240, 216, 9, "exact"),
    ("gs-epsonc", "epsonc", 180, 180, 24, "exact"),
    ("gs-lq850-180x180", "lq850", 180, 180, 24, "exact"),
    ("gs-lq850", "lq850", 360, 180, 24, "exact"),
    ("gs-lq850-360x360", "lq850", 360, 360, 24, "exact"),
]

CUPS = [
    # name, PPD, horizontal dpi, vertical dpi, pins, rows a band (the PPD's cupsRowCount)
    ("cups-9pin-60x72", "epson9.ppd", 60, 72, 9, 8),
    ("cups-9pin-120x72", "epson9.ppd", 120, 72, 9, 8),
    ("cups-9pin-240x72", "epson9.ppd", 240, 72, 9, 8),
    ("cups-24pin-60x60", "epson24.ppd", 60, 60, 24, 8),
    ("cups-24pin-120x60", "epson24.ppd", 120, 60, 24, 8),
    ("cups-24pin-180x180", "epson24.ppd", 180, 180, 24, 24),
    ("cups-24pin-360x180", "epson24.ppd", 360, 180, 24, 24),
    ("cups-24pin-360x360", "epson24.ppd", 360, 360, 24, 48),
]


def test_page(page, hdpi, vdpi, colour, clear=(0, 0, 0, 0), apart=False):
    """The page (width and height in inches) as rows of RGB tuples. Every feature scales
    with the area inside `clear` (left, top, right, bottom, in inches) and PAD. With
    `apart`, no two dots stand side by side."""
    page_width, page_height = int(page[0] * hdpi), int(page[1] * vdpi)
    left, top = int((clear[0] + PAD) * hdpi), int((clear[1] + PAD) * vdpi)
    width = page_width - left - int((clear[2] + PAD) * hdpi)
    height = page_height - top - int((clear[3] + PAD) * vdpi)
    rows = [[WHITE] * page_width for _ in range(page_height)]

    def paint(x, y, rgb):
        if 0 <= x < width and 0 <= y < height and not (apart and (x + y) % 2):
            rows[top + y][left + x] = rgb

    ink = lambda i: COLOURS[i % len(COLOURS)] if colour else BLACK
    for x in range(width):  # a frame, two dots thick
        for y in (0, 1, height - 2, height - 1):
            paint(x, y, ink(0))
    for y in range(height):
        for x in (0, 1, width - 2, width - 1):
            paint(x, y, ink(0))
    for i in range(min(width, height)):  # diagonals across the left square
        paint(i, i, ink(1))
        paint(height - 1 - i, i, ink(2))
    cx, cy, r = width * 5 // 8, height // 2, height // 4  # a disc, in bands of colour
    for y in range(height):
        for x in range(width):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                paint(x, y, ink(3 + (x * 4 // width)))
    for b in range(6):  # bars of growing width, far right, with gaps between them
        x0 = width * 13 // 16 + b * (b + 2)
        for y in range(height // 5, height * 4 // 5):
            for x in range(x0, x0 + b + 1):
                paint(x, y, ink(b))
    for k in range(12):  # lone dots down a slope, one every few rows
        paint(width * 3 // 8 + k * 3 + (k % 2), 3 + k * (height - 6) // 12, ink(k))
    return rows


def packed_row(row):
    """One row as bits, 1 where a dot prints, the leftmost in the top bit."""
    packed = bytearray((len(row) + 7) // 8)
    for x, rgb in enumerate(row):
        if rgb != WHITE:
            packed[x // 8] |= 0x80 >> (x % 8)
    return packed


def write_png(path, rows, colour):
    """1-bit greyscale (0 black) or 8-bit RGB, written with zlib alone."""
    width, height = len(rows[0]), len(rows)
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        if colour:
            raw += bytes(c for rgb in row for c in rgb)
        else:
            raw += bytes(~b & 0xFF for b in packed_row(row))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8 if colour else 1, 2 if colour else 0,
                         0, 0, 0)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def postscript(rows, page, hdpi, vdpi, colour):
    """A page that draws the bitmap with one image, a sample a device dot."""
    width, height = len(rows[0]), len(rows)
    lines = ["%!PS",
             "<< /PageSize [%d %d] >> setpagedevice" % (page[0] * POINTS_PER_INCH,
                                                       page[1] * POINTS_PER_INCH),
             "%d %d div %d %d div scale" % (POINTS_PER_INCH, hdpi, POINTS_PER_INCH, vdpi)]
    if colour:
        lines.append("/row %d string def" % (3 * width))
        lines.append("%d %d 8 [1 0 0 -1 0 %d] {currentfile row readhexstring pop} false 3 "
                     "colorimage" % (width, height, height))
        lines += ["".join("%02x%02x%02x" % rgb for rgb in row) for row in rows]
    else:
        lines.append("/row %d string def" % ((width + 7) // 8))
        lines.append("%d %d 1 [1 0 0 -1 0 %d] {currentfile row readhexstring pop} image"
                     % (width, height, height))
        lines += [bytes(~b & 0xFF for b in packed_row(row)).hex() for row in rows]  # 1 white
    lines.append("showpage")
    return "\n".join(lines) + "\n"


def cups_raster(rows, page, hdpi, vdpi, row_count):
    """A CUPS raster (version 3, uncompressed) page: 1-bit black, 1 = ink."""
    width, height = len(rows[0]), len(rows)
    points = (int(page[0] * POINTS_PER_INCH), int(page[1] * POINTS_PER_INCH))
    header = bytearray(1796)
    put = lambda offset, value: struct.pack_into("<I", header, offset, value)
    put(276, hdpi)                 # HWResolution
    put(280, vdpi)
    put(340, 1)                    # NumCopies
    put(352, points[0])            # PageSize in points
    put(356, points[1])
    put(372, width)                # cupsWidth
    put(376, height)               # cupsHeight
    put(384, 1)                    # cupsBitsPerColor
    put(388, 1)                    # cupsBitsPerPixel
    put(392, (width + 7) // 8)     # cupsBytesPerLine
    put(400, 3)                    # cupsColorSpace: K
    put(408, row_count)            # cupsRowCount
    put(420, 1)                    # cupsNumColors
    struct.pack_into("<ff", header, 428, *points)
    data = b"".join(bytes(packed_row(row)) for row in rows)
    # The sync word in the machine's own byte order: "RaS3" read as a native integer.
    return struct.pack("=I", 0x52615333) + bytes(header) + data


def run(command, **kwargs):
    result = subprocess.run(command, capture_output=True, **kwargs)
    if result.returncode != 0:
        sys.exit("make_preview_fixtures: %s failed: %s" % (command[0],
                                                          result.stderr.decode(errors="replace")))
    return result.stdout


def margins(device):
    """A Ghostscript device's .HWMargins in points: left, bottom, right, top."""
    out = run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device,
               "-sOutputFile=/dev/null", "-c", "currentpagedevice /.HWMargins get =="])
    return [Fraction(value).limit_denominator(1000)
            for value in out.decode().strip().strip("[]").split()]


def printed_area(device, hdpi, vdpi):
    """Where the device's stream starts in its page bitmap, in dots, and the margins the
    drawing keeps clear of, in inches (left, top, right, bottom)."""
    left, bottom, right, top = margins(device)
    left_dpi = EPSON_MARGIN_DPI if device in ("epson", "eps9mid", "eps9high") else hdpi
    origin = (round(left * left_dpi / POINTS_PER_INCH), round(top * vdpi / POINTS_PER_INCH))
    clear = (Fraction(origin[0], hdpi), top / POINTS_PER_INCH, right / POINTS_PER_INCH,
             bottom / POINTS_PER_INCH)
    return origin, clear


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-o", "--output", required=True, help="the fixtures folder")
    options = parser.parse_args()
    os.makedirs(options.output, exist_ok=True)
    out = lambda name: os.path.join(options.output, name)
    manifest = []
    with tempfile.TemporaryDirectory() as work:
        for name, device, hdpi, vdpi, pins, comparison in GHOSTSCRIPT:
            colour = device == "epsonc"
            page = WIDE_PAGE if device.startswith("eps") and device != "epsonc" else SMALL_PAGE
            (dx, dy), clear = printed_area(device, hdpi, vdpi)
            rows = test_page(page, hdpi, vdpi, colour, clear,
                             apart=device == "lq850" and hdpi == 360)
            source = os.path.join(work, name + ".ps")
            with open(source, "w") as ps:
                ps.write(postscript(rows, page, hdpi, vdpi, colour))
            run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=" + device,
                 "-r%dx%d" % (hdpi, vdpi), "-sOutputFile=" + out(name + ".prn"), source])
            write_png(out(name + ".png"), rows, colour)
            manifest.append("%s ghostscript-%s %d %d %d %d %d %s" % (name, device, hdpi, vdpi,
                                                                   pins, dx, dy, comparison))

        run(["ppdc", "-d", work, "/usr/share/cups/drv/sample.drv"])
        for name, ppd, hdpi, vdpi, pins, row_count in CUPS:
            rows = test_page(SMALL_PAGE, hdpi, vdpi, False)
            raster = os.path.join(work, name + ".ras")
            with open(raster, "wb") as ras:
                ras.write(cups_raster(rows, SMALL_PAGE, hdpi, vdpi, row_count))
            stream = run(["/usr/lib/cups/filter/rastertoepson", "1", "fixtures", name, "1", "",
                          raster], env=dict(os.environ, PPD=os.path.join(work, ppd)))
            with open(out(name + ".prn"), "wb") as prn:
                prn.write(stream)
            write_png(out(name + ".png"), rows, False)
            manifest.append("%s cups-rastertoepson %d %d %d 0 0 exact" % (name, hdpi, vdpi, pins))

    with open(out("fixtures.txt"), "w") as text:
        text.write("# name source horizontal-dpi vertical-dpi pins origin-x origin-y comparison\n"
                   "# made by scripts/make_preview_fixtures.py\n")
        text.write("\n".join(manifest) + "\n")


if __name__ == "__main__":
    main()

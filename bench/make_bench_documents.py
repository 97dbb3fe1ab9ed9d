#!/usr/bin/env python3
"""Writes the documents the document benchmarks print, each as a 1-page and an N-page PDF:

  text-1.pdf, text-N.pdf    A4 pages of 60 lines of 10-point Helvetica (not embedded, as
                            office programs often leave it), a rule under the heading
  photo-1.pdf, photo-N.pdf  A4 pages filled by one 1240 x 1754 RGB picture (150 dpi),
                            Flate-compressed, the one object every page shows: smooth shades in every colour and grain

  python3 bench/make_bench_documents.py FOLDER [N]
"""

import math
import os
import random
import sys
import zlib

WORDS = ["dot", "matrix", "printers", "print", "every", "column", "of", "a", "pass", "in",
         "one", "sweep", "the", "head"]


def pdf(objects):
    """A PDF of the objects given (object 1 the catalogue), with a correct xref table."""
    out = bytearray(b"%PDF-1.4\n")
    offsets = []
    for number, body in enumerate(objects, 1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % number + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for offset in offsets:
        out += b"%010d 00000 n \n" % offset
    out += b"trailer\n<< /Size %d /Root 1 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (
        len(objects) + 1, xref)
    return bytes(out)


def stream(dictionary, data):
    return b"<< " + dictionary + b" /Length %d >>\nstream\n" % len(data) + data + b"\nendstream"


def text_page(seed):
    rng = random.Random(seed)
    lines = [b"BT /F1 14 Tf 56 800 Td (A page of text for the benchmark) Tj ET",
             b"0.5 w 56 794 m 539 794 l S", b"BT /F1 10 Tf 12 TL 56 780 Td"]
    for _ in range(60):
        text = ""
        while len(text) < 90:
            text += rng.choice(WORDS) + " "
        lines.append(b"(" + text.encode() + b") '")
    lines.append(b"ET")
    return b"\n".join(lines)


def photo_pixels(width, height):
    rng = random.Random(1)
    rows = bytearray()
    for y in range(height):
        rows.append(0)  # no PNG predictor: plain Flate
        v = y / height
        for x in range(width):
            u = x / width
            shade = (0.5 + 0.5 * math.sin(6 * u + 2 * v), 0.5 + 0.5 * math.cos(4 * v - 3 * u),
                     0.8 * v if (x // 150 + y // 150) % 2 else 0.3 + 0.6 * u)
            for c in shade:
                rows.append(max(0, min(255, int(255 * c) + rng.randint(-12, 12))))
    return rows


def document(pages, page_objects, shared=()):
    """A PDF of `pages` pages, each built by page_objects(first free object number), and the
    objects all pages share from object 3 on."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None, *shared]
    kids = []
    for page in range(pages):
        number = len(objects) + 1
        kids.append(b"%d 0 R" % number)
        objects.extend(page_objects(page, number))
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(kids) + b"] /Count %d >>" % pages
    return pdf(objects)


def text_document(pages):
    def objects(page, number):
        return [b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                b"/Resources << /Font << /F1 %d 0 R >> >> >>" % (number + 1, number + 2),
                stream(b"", text_page(page)),
                b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    return document(pages, objects)


def photo_document(pages, width=1240, height=1754):
    pixels = zlib.compress(bytes(photo_pixels(width, height)), 6)

    picture = stream(b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace "
                     b"/DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode "
                     b"/DecodeParms << /Predictor 15 /Colors 3 /Columns %d >>"
                     % (width, height, width), pixels)

    def objects(page, number):
        return [b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents %d 0 R "
                b"/Resources << /XObject << /Im1 3 0 R >> >> >>" % (number + 1),
                stream(b"", b"q 595 0 0 842 0 0 cm /Im1 Do Q")]
    return document(pages, objects, [picture])


def main():
    folder = sys.argv[1]
    pages = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    os.makedirs(folder, exist_ok=True)
    for name, make in (("text", text_document), ("photo", photo_document)):
        for count in (1, pages):
            with open(os.path.join(folder, f"{name}-{count}.pdf"), "wb") as out:
                out.write(make(count))


if __name__ == "__main__":
    main()

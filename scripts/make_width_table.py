#!/usr/bin/env python3
"""Writes a proportional width table for pinprint's text job from a TrueType font's metrics.

The table is laid out as the driver's measurement indexes it, 0x16E one-byte widths from
table position 0 (width units, by default 1/360 in):

  0x00-0x5E  ASCII 0x20-0x7E, printed as plain bytes
  0x5F-0xED  ESC R national characters: set n (1-12), code position k at 0x53 + 12n + k
  0xEE-0x16D ESC t graphic characters 0x80-0xFF of code page 437

The ranges meet in three places, and the entries go to the characters the text job sends:
- 0x53-0x5E are also national set 0 (USA); its characters are ASCII and the job sends them
  as plain bytes, so the ASCII widths of 's'-'~' stay.
- 0x5F-0xDF are also the plain bytes 0x7F-0xFF, which the job never sends outside a
  sequence, so the national widths stay.
- 0xEE is both Latin America's 'ú' (set 12, position 11) and graphic 0x80 'Ç'. The job
  never selects set 12 (Spain II, set 11, holds every one of its characters), so 'Ç' wins.

The metrics come from Liberation Serif (Debian package fonts-liberation2), whose advance
widths match Times; a 24-pin printer's proportional Roman is a Times-like face, printed
by default at 10.5 point. Re-run after changing a character assignment:

  python3 scripts/make_width_table.py -o profiles/lq-roman.widths

The national character sets must agree with host/text/text_encoding.cpp.
"""

import argparse
import struct
import sys

DEFAULT_FONT = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf"
TABLE_ENTRIES = 0x16E

# The twelve code positions that differ between the ESC R sets, and what each set prints
# there (sets 1-12; set 0 is plain ASCII).
NATIONAL_CODES = [0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D, 0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E]
NATIONAL_SETS = {
    1: "#$à°ç§^`éùè¨",    # France
    2: "#$§ÄÖÜ^`äöüß",    # Germany
    3: "£$@[\\]^`{|}~",   # United Kingdom
    4: "#$@ÆØÅ^`æøå~",    # Denmark I
    5: "#¤ÉÄÖÅÜéäöåü",    # Sweden
    6: "#$@°\\é^ùàòèì",   # Italy
    7: "₧$@¡Ñ¿^`¨ñ}~",    # Spain I
    8: "#$@[¥]^`{|}~",    # Japan
    9: "#¤ÉÆØÅÜéæøåü",    # Norway
    10: "#$ÉÆØÅÜéæøåü",   # Denmark II
    11: "#$á¡Ñ¿é`íñóú",   # Spain II
    12: "#$á¡Ñ¿éüíñóú",   # Latin America
}


class Font:
    """The few tables of a TrueType file that give advance widths by character."""

    def __init__(self, path):
        with open(path, "rb") as file:
            self.data = file.read()
        count = struct.unpack_from(">H", self.data, 4)[0]
        self.tables = {}
        for i in range(count):
            tag, _, offset, length = struct.unpack_from(">4sIII", self.data, 12 + 16 * i)
            self.tables[tag.decode("latin-1")] = (offset, length)
        self.units_per_em = struct.unpack_from(">H", self.data, self.tables["head"][0] + 18)[0]
        metrics = struct.unpack_from(">H", self.data, self.tables["hhea"][0] + 34)[0]
        hmtx = self.tables["hmtx"][0]
        self.advances = [struct.unpack_from(">H", self.data, hmtx + 4 * i)[0]
                         for i in range(metrics)]
        self.glyphs = self._read_cmap()

    def _read_cmap(self):
        base = self.tables["cmap"][0]
        count = struct.unpack_from(">H", self.data, base + 2)[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", self.data, base + 4 + 8 * i)
            if platform == 3 and encoding == 1:
                return self._read_format4(base + offset)
        fail("the font has no Unicode (3, 1) character map")

    def _read_format4(self, at):
        if struct.unpack_from(">H", self.data, at)[0] != 4:
            fail("the Unicode character map is not format 4")
        segments = struct.unpack_from(">H", self.data, at + 6)[0] // 2
        ends = at + 14
        starts = ends + 2 * segments + 2
        deltas = starts + 2 * segments
        ranges = deltas + 2 * segments
        glyphs = {}
        for s in range(segments):
            end, start = (struct.unpack_from(">H", self.data, p + 2 * s)[0] for p in (ends, starts))
            delta, range_offset = (struct.unpack_from(">H", self.data, p + 2 * s)[0]
                                   for p in (deltas, ranges))
            for code in range(start, end + 1):
                if code == 0xFFFF:
                    continue
                if range_offset == 0:
                    glyph = (code + delta) & 0xFFFF
                else:
                    where = ranges + 2 * s + range_offset + 2 * (code - start)
                    glyph = struct.unpack_from(">H", self.data, where)[0]
                    glyph = (glyph + delta) & 0xFFFF if glyph else 0
                if glyph:
                    glyphs[code] = glyph
        return glyphs

    def advance(self, character):
        glyph = self.glyphs.get(ord(character))
        if glyph is None:
            return None
        return self.advances[min(glyph, len(self.advances) - 1)]


def characters_by_index():
    """The character each table entry is for, following the precedence described above."""
    table = {}
    for index in range(0x5F):
        table[index] = chr(0x20 + index)
    for number, characters in NATIONAL_SETS.items():
        for k, character in enumerate(characters):
            index = 0x53 + 12 * number + k
            if index >= 0x5F:
                table[index] = character
    for code in range(0x80, 0x100):
        table[code + 0x6E] = bytes([code]).decode("cp437")
    return table


def fail(message):
    """One line on standard error and exit status 2, as pinprint does for bad input."""
    print("make_width_table: " + message, file=sys.stderr)
    sys.exit(2)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--font", default=DEFAULT_FONT, help="a TrueType font file")
    parser.add_argument("--points", type=float, default=10.5, help="the printed size")
    parser.add_argument("--unit", type=int, default=360, help="width units per inch")
    parser.add_argument("-o", "--output", required=True, help="the table file to write")
    options = parser.parse_args()

    try:
        font = Font(options.font)
    except OSError as error:
        hint = " (Debian's fonts-liberation2 has it)" if options.font == DEFAULT_FONT else ""
        fail("cannot read the font %s: %s%s" % (options.font, error.strerror, hint))
    except (struct.error, KeyError, IndexError):
        fail("%s is not a TrueType font with head, hhea, hmtx and cmap tables" % options.font)
    scale = options.points / 72 * options.unit / font.units_per_em
    widths = bytearray(TABLE_ENTRIES)
    missing = []
    for index, character in characters_by_index().items():
        advance = font.advance(character)
        if advance is None:
            missing.append("%03X U+%04X" % (index, ord(character)))
            advance = font.advance("?")
        widths[index] = max(1, min(255, round(advance * scale)))
    if missing:
        print("make_width_table: %s lacks %s; given the width of '?'"
              % (options.font, ", ".join(missing)), file=sys.stderr)
    try:
        with open(options.output, "wb") as file:
            file.write(widths)
    except OSError as error:
        fail("cannot write %s: %s" % (options.output, error.strerror))


if __name__ == "__main__":
    main()

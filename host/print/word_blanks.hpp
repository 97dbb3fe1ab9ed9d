// Where a mixed page's graphics leave room for the text that prints in the printer's fonts:
// inside each word's box the glyphs are blanked, but lines that pass through the box (a line
// struck through the text, the edge of a box around a table cell) keep their ink. Such a
// line is told from the word's own strokes by its length: a horizontal run of ink longer
// than the word's widest character, or a vertical run taller than the box, is no glyph's.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// A word's box on the page, in dots and picture rows (inclusive), its edges' margin in.
struct WordBox {
    std::int64_t left = 0, right = -1, top = 0, bottom = -1;
    std::int64_t widestGlyph = 0;  // dots: the widest of its characters' boxes
};

// Blanks the words' glyphs in `rows` rows of `width` colours that start at picture row
// `firstRow`. Runs are measured in these rows as they were before any blanking, so that
// boxes that overlap see the same lines.
void blankWords(std::vector<std::uint8_t>& colours, std::uint32_t width, std::uint32_t rows,
                std::int64_t firstRow, const std::vector<WordBox>& boxes);

}  // namespace host

// Line breaking for the text job: measured words and the spaces between them, wrapped into
// lines no wider than the printable width, and justification of the lines that wrapped.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

// A word (printer bytes, measured) or the spaces before a word. Widths in width units.
struct TextPiece {
    enum class Kind : std::uint8_t { word, gap };
    Kind kind = Kind::word;
    std::vector<std::uint8_t> bytes;  // as sent: placeholders already filled in
    std::uint32_t width = 0;
    // Only for a word wider than a whole line: the byte offset after each of its characters
    // and each one's width, so that the word can be broken between characters.
    std::vector<std::uint32_t> glyphEnds;
    std::vector<std::uint32_t> glyphWidths;
    std::uint32_t stretch = 0;  // a gap's share of justification: moved right after it
};

struct TextLine {
    std::vector<TextPiece> pieces;  // words, with gaps between them (and an indent first)
    std::uint32_t width = 0;        // without stretch
    bool wrapped = false;           // more of the same input line follows on the next line
};

// Greedy wrap of one input line's pieces into lines of at most `limit` width units: a gap
// is kept only before a word on the same line (and as the indent of the first line), a word
// wider than the limit is broken between characters. An empty input gives one empty line.
std::vector<TextLine> layOutLine(const std::vector<TextPiece>& pieces, std::uint32_t limit);

// Spreads what a wrapped line lacks of `limit` over the gaps between its words, in steps of
// two width units, the printer's relative-move unit; the line then falls short by at most
// one unit. Lines that did not wrap or have no gap between words keep their stretch of 0.
void justify(TextLine* line, std::uint32_t limit);

}  // namespace host

// Line breaking, justification and feed arithmetic of the text job, on pieces of known width.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/job/paper_feed.hpp"
#include "host/text/text_layout.hpp"
#include "tests/support/module_host.hpp"

namespace {

using host::TextLine;
using host::TextPiece;

// Leaves glyphEnds and glyphWidths empty, which marks the word as one that cannot be broken,
// however wide it is.
TextPiece word(const std::string& text, std::uint32_t width) {
    TextPiece piece;
    piece.bytes.assign(text.begin(), text.end());
    piece.width = width;
    return piece;
}
// A word whose characters are each `each` wide, breakable between them.
TextPiece longWord(const std::string& text, std::uint32_t each) {
    // The two lists differ in kind: glyphEnds are running byte offsets just past each character,
    // glyphWidths the width of each one alone. "abc" at 30 gives ends 1, 2, 3 and widths 30, 30,
    // 30.
    TextPiece piece = word(text, static_cast<std::uint32_t>(text.size()) * each);
    for (std::size_t i = 0; i < text.size(); ++i) {
        piece.glyphEnds.push_back(static_cast<std::uint32_t>(i + 1));
        piece.glyphWidths.push_back(each);
    }
    return piece;
}
// The width is set apart from the single space byte, so a case can choose any indent or word gap.
TextPiece gap(std::uint32_t width) {
    TextPiece piece;
    piece.kind = TextPiece::Kind::gap;
    piece.bytes.assign(1, ' ');
    piece.width = width;
    return piece;
}
// "text/width" for each line, "+" marking one that wrapped.
std::string describe(const std::vector<TextLine>& lines) {
    // Every line writes at least its "/width", so the text is empty before the first line alone
    // and the separator is right even after an empty line.
    std::string text;
    for (const TextLine& line : lines) {
        if (!text.empty()) text += " | ";
        for (const TextPiece& piece : line.pieces) {
            text += piece.kind == TextPiece::Kind::gap
                        ? "_"
                        : std::string(piece.bytes.begin(), piece.bytes.end());
        }
        text += '/';
        text += std::to_string(line.width);
        if (line.wrapped) text += '+';
    }
    return text;
}

// The gap at a break belongs to neither line: a_b is 30 + 10 + 40 = 80, and c starts the next line
// at 0. A breakable word too wide for the line still begins on a new one, then takes as many
// characters as fit, three of 30 in 100.
TEST(LayOutLine, BreaksGreedilyKeepingOnlyTheFirstLinesIndent) {
    const struct {
        std::vector<TextPiece> pieces;
        std::uint32_t limit;
        const char* lines;
    } cases[] = {
        {{}, 100, "/0"},
        {{gap(10)}, 100, "/0"},
        {{word("a", 30), gap(10), word("b", 40), gap(10), word("c", 50)}, 100, "a_b/80+ | c/50"},
        {{word("a", 30), gap(10), word("b", 60)}, 100, "a_b/100"},  // an exact fit stays
        {{word("a", 30), gap(10), word("b", 61)}, 100, "a/30+ | b/61"},
        {{gap(20), word("a", 50), gap(10), word("b", 50)}, 100, "_a/70+ | b/50"},
        {{gap(20), word("a", 90)}, 100, "a/90"},  // an indent that leaves no room goes
        {{word("a", 30), gap(10), longWord("bcdefgh", 30)},
         100,
         "a/30+ | bcd/90+ | efg/90+ | h/30"},
        {{longWord("xy", 120)}, 100, "x/120+ | y/120"},  // one character a line at least
        {{word("a", 10), gap(10), word("wide", 150)}, 100, "a/10+ | wide/150"},  // unbreakable
    };
    for (const auto& c : cases) EXPECT_EQ(describe(host::layOutLine(c.pieces, c.limit)), c.lines);
}

// The shortfall is halved into steps and any odd step goes to the earlier gap: 14 is 7 steps, 4
// and 3, so the gaps grow by 8 and 6.
TEST(Justify, SpreadsTheShortfallOverTheGapsBetweenWordsInStepsOfTwo) {
    const struct {
        std::uint32_t shortfall;
        bool wrapped;
        std::vector<std::uint32_t> stretches;
    } cases[] = {
        {20, true, {10, 10}}, {21, true, {10, 10}},  // one unit is out of the printer's reach
        {14, true, {8, 6}},   {1, true, {0, 0}},
        {20, false, {0, 0}},  // a paragraph's last line keeps its natural spacing
    };
    for (const auto& c : cases) {
        TextLine line;
        line.pieces = {gap(5), word("a", 30), gap(10), word("b", 30), gap(10), word("c", 15)};
        // Must equal the sum of the pieces, 5 + 30 + 10 + 30 + 10 + 15, for the limit below to
        // leave exactly the shortfall.
        line.width = 100;
        line.wrapped = c.wrapped;
        host::justify(&line, 100 + c.shortfall);
        EXPECT_EQ(line.pieces[0].stretch, 0u) << "an indent is not stretched";
        EXPECT_EQ(line.pieces[2].stretch, c.stretches[0]) << c.shortfall;
        EXPECT_EQ(line.pieces[4].stretch, c.stretches[1]) << c.shortfall;
    }
}

// ESC J carries its count in one byte, so a longer feed is split into full commands of 255 and a
// rest: 600 is 255 + 255 + 90. A feed of 0 gives no command at all.
TEST(FeedCommands, AsFewEscJAsCarryTheFeed) {
    const struct {
        std::uint32_t units;
        const char* bytes;
    } cases[] = {
        {0, ""},
        {1, "1b 4a 01"},
        {255, "1b 4a ff"},
        {256, "1b 4a ff 1b 4a 01"},
        {600, "1b 4a ff 1b 4a ff 1b 4a 5a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(testing_support::toHex(host::feedCommands(c.units)), c.bytes) << c.units;
    }
}

}  // namespace

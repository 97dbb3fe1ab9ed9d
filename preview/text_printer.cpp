/*
 * Turns one byte at a time into dots on the page and a move of the head. TextPrinter::print finds
 * the character and its advance, reports it to onCharacter, has the glyph and the underline drawn,
 * then counts it in the tally and moves the head. Drawing and tally both start from state.x, so
 * the move must come after them. When a drawing step finds its far corner out of reach, its false
 * goes up through print and stops the stream.
 */
#include "preview/text_printer.hpp"

#include <algorithm>

#include "preview/character_sets.hpp"
#include "preview/printer.hpp"

namespace preview {

namespace {

// Where characters stand below the head's top pin when the fonts cannot say: 7/9 of the
// pin span (24 x 1/180 inch, or 9 x 1/72), as a 9-pin printer puts its baseline under its
// seventh pin.
Units fallbackAscent(Family family) {
    // Multiplying before dividing keeps this exact: 2880 x 7 / 9 = 2240 units for 24 pins, 2700 x
    // 7 / 9 = 2100 for 9.
    return (family == Family::TwentyFourPin ? 24 * inchOver(180) : 9 * inchOver(72)) * 7 / 9;
}

// The underline lies this far below the baseline.
constexpr Units kUnderlineDrop = inchOver(72);

constexpr int kPerMille = 1000;
constexpr std::uint32_t kUnderlinesPerInch = 90;  // an underline is 1/90 inch thick

}  // namespace

// options_ is a reference, so the options must outlive this object.
TextPrinter::TextPrinter(const RenderOptions& options)
    : options_(options),
      glyphs_(options.fontFolder, options.grid.horizontalDpi, options.grid.verticalDpi) {}

Units TextPrinter::baselineDrop(const Printer& printer) {
    return glyphs_.ascent().value_or(fallbackAscent(printer.family));
}

int TextPrinter::proportionalWidth(char32_t code, int widthIndex) {
    const auto& table = options_.widthTable;
    // The options' table goes before the font's own width; an index that is negative or past its
    // end falls through to the font.
    if (widthIndex >= 0 && static_cast<std::size_t>(widthIndex) < table.size()) {
        return table[widthIndex];
    }
    return glyphs_.serifWidth(code).value_or(36);  // 36/360 inch: 10 characters an inch
}

bool TextPrinter::print(Printer& printer, std::uint8_t byte, std::size_t offset) {
    PrinterState& state = printer.state;
    const auto character = characterOf(byte, state.nationalSet, state.characterTable);
    // A byte with no character in the current set is passed over: nothing is drawn and the head
    // stays.
    if (!character) return true;
    const bool doubled = state.doubleWidth || state.doubleWidthLine;
    Units advance = fixedAdvance(state, printer.family);
    if (state.proportional) {
        advance = proportionalWidth(character->code, character->widthIndex) * inchOver(360) +
                  extraSpace(state, printer.family);
        // The extra space is already in the sum, so double width doubles it too.
        if (doubled) advance *= 2;
    }
    const GlyphStyle style{state.proportional ? Typeface::Serif : Typeface::Mono,
                           state.bold || state.doubleStrike, state.italic || character->italic};
    if (options_.onCharacter) {
        options_.onCharacter({printer.pages.pagesDone() + 1, character->code, state.x,
                              printer.pages.y() - printer.pages.top() + baselineDrop(printer),
                              advance, state.proportional, style.bold, style.italic, doubled,
                              state.doubleHeight, state.letterQuality});
    }
    // Blanks skip the drawing but are still underlined, counted and advanced over.
    const bool blank = character->code == U' ' || character->code == 0xA0;
    if (!blank && !draw(printer, style, character->code, advance, offset)) return false;
    if (state.underline && !underline(printer, advance, offset)) return false;
    printer.pages.markPrinted();
    printer.pages.tally().character(state, state.x, printer.pages.y(), advance);
    printer.moveHeadTo(state.x + advance);
    state.lastCharacterWidth = advance;
    return true;
}

bool TextPrinter::draw(Printer& printer, const GlyphStyle& style, char32_t code, Units advance,
                       std::size_t offset) {
    const PrinterState& state = printer.state;
    const bool doubled = state.doubleWidth || state.doubleWidthLine;
    int scale = doubled ? 2 * kPerMille : kPerMille;
    Units shift = 0;
    if (!state.proportional) {
        // A face narrower than the pitch stands centred in its cell; a wider one is squeezed
        // to fit, as condensed printing is.
        const Units natural = glyphs_.monoAdvance().value_or(advance);
        const Units cell = pitchWidth(state);
        // The cap at 1000 keeps a narrow face from being stretched. A face of 2160 units in a cell
        // of 1800 gets 833; one of 1800 in a cell of 2160 keeps 1000 and, at single width, is
        // shifted by (2160 - 1800) / 2 = 180.
        const auto squeeze =
            static_cast<int>(std::min<Units>(kPerMille, cell * kPerMille / natural));
        scale = doubled ? 2 * squeeze : squeeze;
        shift = std::max<Units>(0, (advance - natural * scale / kPerMille) / 2);
    }
    const Glyph* glyph =
        glyphs_.glyph(style, code, scale, state.doubleHeight ? 2 * kPerMille : kPerMille);
    // A glyph that cannot be had does not stop the stream: the head still advances, and a font
    // problem is reported.
    if (glyph == nullptr) {
        if (!glyphs_.problem().empty()) {
            printer.diagnostics.warnOnce("font", offset,
                                         glyphs_.problem() + "; characters are not drawn");
        }
        return true;
    }
    if (glyph->dots.empty()) return true;
    const std::int64_t penColumn = printer.columnOf(state.x + shift);
    const std::int64_t baseline = printer.pages.rowOf(printer.pages.y() + baselineDrop(printer));
    const std::int64_t left = penColumn + glyph->left;
    // Rows count downward while glyph->top is measured up from the baseline, hence the
    // subtraction.
    const std::int64_t top = baseline - glyph->top;
    // The bottom right corner is tested before any dot is set, so a refusal leaves no part of the
    // glyph behind.
    if (!printer.reach(left + glyph->width - 1, top + glyph->rows - 1, offset)) return false;
    for (int y = 0; y < glyph->rows; ++y) {
        const std::uint8_t* dots = glyph->dots.data() + std::size_t(y) * glyph->width;
        for (int x = 0; x < glyph->width; ++x) {
            if (dots[x] != 0 && printer.keepsDot(left + x, top + y, offset)) {
                printer.setDot(left + x, top + y);
            }
        }
    }
    return true;
}

bool TextPrinter::underline(Printer& printer, Units advance, std::size_t offset) {
    const Units x = printer.state.x;
    const std::int64_t first = printer.columnOf(x);
    // Ends one column before the next character's first, so neighbouring underlines meet without
    // overlapping. An advance smaller than a dot can leave no column at all, which is not an
    // error.
    const std::int64_t last = printer.columnOf(x + advance) - 1;
    const std::int64_t top =
        printer.pages.rowOf(printer.pages.y() + baselineDrop(printer) + kUnderlineDrop);
    // Whole rows: 360 dots an inch give 4 and 180 give 2; a grid coarser than 90 would give 0 and
    // is raised to 1.
    const auto thickness =
        std::max<std::int64_t>(1, options_.grid.verticalDpi / kUnderlinesPerInch);
    if (last < first) return true;
    if (!printer.reach(last, top + thickness - 1, offset)) return false;
    for (std::int64_t row = top; row < top + thickness; ++row) {
        for (std::int64_t column = first; column <= last; ++column) {
            if (printer.keepsDot(column, row, offset)) printer.setDot(column, row);
        }
    }
    return true;
}

}  // namespace preview

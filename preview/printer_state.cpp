/*
 * Turns the printer's remembered settings into distances and sets those settings back to their
 * starting values. The widths build on each other: columnWidth falls back on fixedAdvance, which
 * adds pitchWidth and extraSpace and then applies double width. resetPrinter uses the same chain
 * to lay out the default tab stops.
 */
#include "preview/printer_state.hpp"

namespace preview {

namespace {

constexpr int kDefaultTabColumns = 8;  // a tab stop every eight columns

}  // namespace

void resetPrinter(PrinterState& state, Family family) {
    const Units x = state.x;
    state = PrinterState{};
    state.x = x;
    state.letterQuality = family == Family::TwentyFourPin;
    // Measured only after the defaults are back, so an earlier pitch cannot leak in: at 10 cpi a
    // column is 1/10 inch and the stops fall at 0.8, 1.6 and so on to 25.6 inches.
    const Units column = columnWidth(state, family);
    for (Units i = 1; i <= Units{kMostTabStops}; ++i) {
        state.tabStops.push_back(column * kDefaultTabColumns * i);
    }
}

Units feedUnit(Family family) {
    return family == Family::NinePin ? inchOver(216) : inchOver(180);
}

Units lineSpacingUnit(Family family) {
    return family == Family::NinePin ? inchOver(72) : inchOver(60);
}

Units extraSpace(const PrinterState& state, Family family) {
    const bool fine = family == Family::TwentyFourPin && state.letterQuality;
    return state.extraSpace * (fine ? inchOver(180) : inchOver(120));
}

Units pitchWidth(const PrinterState& state) {
    // An explicit pitch wins over condensed printing, which then has no effect.
    if (state.characterPitch) return *state.characterPitch;
    // Condensed printing: 10 cpi becomes 17.1 cpi (7/120 inch), 12 cpi becomes 20 cpi.
    if (state.condensed && state.pitch == 10) return 7 * inchOver(120);
    if (state.condensed && state.pitch == 12) return inchOver(20);
    return inchOver(state.pitch);
}

Units fixedAdvance(const PrinterState& state, Family family) {
    const Units advance = pitchWidth(state) + extraSpace(state, family);
    // Doubling takes in the extra space too: 10 cpi with 12/120 inch extra advances 2 * (0.1 +
    // 0.1) = 0.4 inch.
    return state.doubleWidth || state.doubleWidthLine ? 2 * advance : advance;
}

Units columnWidth(const PrinterState& state, Family family) {
    return state.proportional ? inchOver(10) : fixedAdvance(state, family);
}

}  // namespace preview

// Moves across the line: CR, HT, BS, ESC $ (absolute), ESC \ (relative), tab stops and
// margins, and the 9-pin printers' skips (ESC f) and tab increments (ESC e).
#include <algorithm>

#include "preview/printer.hpp"

namespace preview {

namespace {

constexpr std::uint8_t kListEnd = 0x00;  // NUL ends an ESC D or ESC B list

// ESC $ counts 1/60 inch; ESC \ 1/120 inch in draft and 1/180 in letter quality on 24-pin
// printers, 1/120 on 9-pin ones. An ESC/P2 stream's ESC ( U unit replaces both.
Units absoluteUnit(const Printer& printer) {
    return printer.state.unitHorizontal.value_or(inchOver(60));
}

Units relativeUnit(const Printer& printer) {
    if (printer.state.unitHorizontal) return *printer.state.unitHorizontal;
    const bool fine = printer.family == Family::TwentyFourPin && printer.state.letterQuality;
    return fine ? inchOver(180) : inchOver(120);
}

bool absoluteMove(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 2, offset, "ESC $");
    if (!n) return false;
    printer.moveHeadTo(printer.state.leftMargin + wordAt(*n, 0) * absoluteUnit(printer));
    return true;
}

bool relativeMove(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 2, offset, "ESC \\");
    if (!n) return false;
    const auto steps = static_cast<std::int16_t>(wordAt(*n, 0));
    printer.moveHeadTo(printer.state.x + steps * relativeUnit(printer));
    return true;
}

// ESC D n1 ... NUL: tab stops at columns n of the current pitch, ascending; a value not past
// the one before ends the list, and the command runs to its NUL.
bool setTabStops(Printer& printer, ByteReader& in, std::size_t offset) {
    std::vector<Units> stops;
    const Units column = columnWidth(printer.state, printer.family);
    bool ascending = true;
    while (true) {
        auto n = printer.parameters(in, 1, offset, "ESC D");
        if (!n) return false;
        if ((*n)[0] == kListEnd) break;
        const Units stop = (*n)[0] * column;
        ascending = ascending && (stops.empty() || stop > stops.back());
        if (ascending && stops.size() < kMostTabStops) stops.push_back(stop);
    }
    printer.state.tabStops = std::move(stops);
    return true;
}

bool setLeftMargin(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC l");
    if (!n) return false;
    printer.state.leftMargin = (*n)[0] * columnWidth(printer.state, printer.family);
    printer.state.x = std::max(printer.state.x, printer.state.leftMargin);
    return true;
}

// ESC Q n: the right margin, n columns from the left edge. The picture is as wide as the
// paper the margin marks, no wider than the 8-inch carriage (streams send ESC Q 255 for "as
// wide as it goes"), and wider only where dots land further right.
bool setRightMargin(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC Q");
    if (!n) return false;
    if ((*n)[0] == 0) return true;
    const std::int64_t carriage = kDefaultPaperInches * printer.options.grid.horizontalDpi;
    const std::int64_t width =
        printer.columnOf((*n)[0] * columnWidth(printer.state, printer.family));
    printer.pages.setPaperWidth(
        static_cast<std::uint32_t>(std::clamp<std::int64_t>(width, 1, carriage)));
    return true;
}

// ESC e m n: tab stops every n columns (m = 0) or vertical tabs every n lines (m = 1).
bool tabIncrements(Printer& printer, ByteReader& in, std::size_t offset) {
    auto p = printer.parameters(in, 2, offset, "ESC e");
    if (!p) return false;
    const std::uint8_t every = (*p)[1];
    if (every == 0) return true;
    PrinterState& state = printer.state;
    if (((*p)[0] & 1) == 0) {
        state.tabStops.clear();
        const Units column = columnWidth(state, printer.family);
        for (Units i = 1; i <= Units{kMostTabStops}; ++i)
            state.tabStops.push_back(i * every * column);
    } else {
        state.verticalTabs.clear();
        for (Units i = 1; i <= Units{kMostVerticalTabs}; ++i) {
            state.verticalTabs.push_back(i * every * state.lineSpacing);
        }
    }
    return true;
}

// ESC f m n: skip n spaces across (m = 0) or n lines down (m = 1).
bool skip(Printer& printer, ByteReader& in, std::size_t offset) {
    auto p = printer.parameters(in, 2, offset, "ESC f");
    if (!p) return false;
    const std::uint8_t count = (*p)[1];
    if (((*p)[0] & 1) == 0) {
        printer.moveHeadTo(printer.state.x + count * fixedAdvance(printer.state, printer.family));
        return true;
    }
    printer.state.x = printer.state.leftMargin;
    return printer.pages.moveTo(printer.pages.y() + count * printer.state.lineSpacing, offset);
}

void tab(Printer& printer) {
    const Units along = printer.state.x - printer.state.leftMargin;
    const auto& stops = printer.state.tabStops;
    const auto next = std::upper_bound(stops.begin(), stops.end(), along);
    if (next != stops.end()) printer.moveHeadTo(printer.state.leftMargin + *next);
}

void backspace(Printer& printer) {
    const Units width = printer.state.lastCharacterWidth > 0
                            ? printer.state.lastCharacterWidth
                            : fixedAdvance(printer.state, printer.family);
    printer.state.x = std::max(printer.state.leftMargin, printer.state.x - width);
}

}  // namespace

void addMovementCommands(EscapeTable& table) {
    table['$'] = absoluteMove;
    table['\\'] = relativeMove;
    table['D'] = setTabStops;
    table['l'] = setLeftMargin;
    table['Q'] = setRightMargin;
    table['e'] = tabIncrements;
    table['f'] = skip;
}

bool runHorizontalControl(Printer& printer, std::uint8_t code) {
    switch (code) {
        case 0x0D:  // CR
            printer.state.x = printer.state.leftMargin;
            printer.pages.tally().carriageReturn();
            return true;
        case 0x09:  // HT
            tab(printer);
            return true;
        case 0x08:  // BS
            backspace(printer);
            return true;
        default:
            return false;
    }
}

}  // namespace preview

// Moving the paper: LF, VT, FF, ESC J and ESC j (feed n units), line spacing (ESC 3, A, +,
// 0, 1, 2), vertical tabs (ESC B) and the form length (ESC C).
#include <algorithm>

#include "preview/printer.hpp"

namespace preview {

namespace {

bool feedTo(Printer& printer, Units y, std::size_t offset) {
    return printer.pages.moveTo(y, offset);
}

// A line ends: the head returns to the left margin and SO's double width ends.
void endLine(Printer& printer) {
    printer.state.x = printer.state.leftMargin;
    printer.state.doubleWidthLine = false;
}

bool lineFeed(Printer& printer, std::size_t offset) {
    endLine(printer);
    return feedTo(printer, printer.pages.y() + printer.state.lineSpacing, offset);
}

bool formFeed(Printer& printer, std::size_t offset) {
    endLine(printer);
    return printer.pages.formFeed(offset);
}

// VT moves to the next vertical tab; with none set it feeds one line, and past the last one
// it moves to the next page.
bool verticalTab(Printer& printer, std::size_t offset) {
    const auto& tabs = printer.state.verticalTabs;
    if (tabs.empty()) return lineFeed(printer, offset);
    const Units down = printer.pages.y() - printer.pages.top();
    const auto next = std::upper_bound(tabs.begin(), tabs.end(), down);
    if (next == tabs.end()) return formFeed(printer, offset);
    endLine(printer);
    return feedTo(printer, printer.pages.top() + *next, offset);
}

template <int kSign>
bool feed(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, kSign > 0 ? "ESC J" : "ESC j");
    if (!n) return false;
    // ESC J prints the line and feeds; it leaves the head where it is across the line.
    return feedTo(printer, printer.pages.y() + kSign * (*n)[0] * feedUnit(printer.family), offset);
}

bool spacingInFeedUnits(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC 3");
    if (!n) return false;
    printer.state.lineSpacing = (*n)[0] * feedUnit(printer.family);
    return true;
}

bool spacingInLines(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC A");
    if (!n) return false;
    printer.state.lineSpacing = (*n)[0] * lineSpacingUnit(printer.family);
    return true;
}

bool spacingIn360ths(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC +");
    if (!n) return false;
    printer.state.lineSpacing = (*n)[0] * inchOver(360);
    return true;
}

template <Units kSpacing>
bool fixedSpacing(Printer& printer, ByteReader&, std::size_t) {
    printer.state.lineSpacing = kSpacing;
    return true;
}

// ESC B n1 ... NUL: vertical tabs at lines n of the current spacing, ascending.
bool setVerticalTabs(Printer& printer, ByteReader& in, std::size_t offset) {
    std::vector<Units> tabs;
    bool ascending = true;
    while (true) {
        auto n = printer.parameters(in, 1, offset, "ESC B");
        if (!n) return false;
        if ((*n)[0] == 0) break;
        const Units tab = (*n)[0] * printer.state.lineSpacing;
        ascending = ascending && (tabs.empty() || tab > tabs.back());
        if (ascending && tabs.size() < kMostVerticalTabs) tabs.push_back(tab);
    }
    printer.state.verticalTabs = std::move(tabs);
    return true;
}

// ESC C n: the form length in lines of the current spacing; ESC C NUL n: in inches.
bool setFormLength(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC C");
    if (!n) return false;
    if ((*n)[0] != 0) {
        printer.pages.setFormLength((*n)[0] * printer.state.lineSpacing);
        return true;
    }
    auto inches = printer.parameters(in, 1, offset, "ESC C");
    if (!inches) return false;
    if ((*inches)[0] != 0) printer.pages.setFormLength((*inches)[0] * kUnitsPerInch);
    return true;
}

}  // namespace

void addPaperCommands(EscapeTable& table) {
    table['J'] = feed<1>;
    table['j'] = feed<-1>;
    table['3'] = spacingInFeedUnits;
    table['A'] = spacingInLines;
    table['+'] = spacingIn360ths;
    table['0'] = fixedSpacing<inchOver(8)>;
    table['1'] = fixedSpacing<7 * inchOver(72)>;
    table['2'] = fixedSpacing<inchOver(6)>;
    table['B'] = setVerticalTabs;
    table['C'] = setFormLength;
}

bool runPaperControl(Printer& printer, std::uint8_t code, std::size_t offset) {
    switch (code) {
        case 0x0A:
            return lineFeed(printer, offset);
        case 0x0B:
            return verticalTab(printer, offset);
        default:
            return formFeed(printer, offset);
    }
}

}  // namespace preview

// The commands that change how characters print: pitch (ESC P, M, g, p, c, X, SP, W, !, SO,
// SI), quality (ESC x), emphasis (ESC E, F, G, H, 4, 5, -), and the character set and table
// (ESC R, t, 6, 7).
#include "preview/printer.hpp"

namespace preview {

namespace {

// Parameters that switch something on or off take 0/1 or the digits '0'/'1'.
bool isOn(std::uint8_t n) {
    return (n & 1) != 0;
}

template <int kPitch>
bool selectPitch(Printer& printer, ByteReader&, std::size_t) {
    printer.state.pitch = kPitch;
    printer.state.characterPitch.reset();
    return true;
}

template <bool PrinterState::*kFlag, bool kOn>
bool setFlag(Printer& printer, ByteReader&, std::size_t) {
    printer.state.*kFlag = kOn;
    return true;
}

template <bool PrinterState::*kFlag, char kLetter>
bool switchFlag(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, std::string("ESC ") + kLetter);
    if (!n) return false;
    printer.state.*kFlag = isOn((*n)[0]);
    return true;
}

bool proportional(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC p");
    if (!n) return false;
    printer.state.proportional = isOn((*n)[0]);
    printer.state.characterPitch.reset();
    return true;
}

bool quality(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC x");
    if (!n) return false;
    printer.state.letterQuality = isOn((*n)[0]);
    return true;
}

bool extraSpacing(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC SP");
    if (!n) return false;
    printer.state.extraSpace = (*n)[0];
    return true;
}

bool underline(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC -");
    if (!n) return false;
    // 1 and 2 (single and double lines) underline, also as the digits '1' and '2'.
    const std::uint8_t kind = (*n)[0] >= '0' ? (*n)[0] - '0' : (*n)[0];
    printer.state.underline = kind == 1 || kind == 2;
    return true;
}

// ESC ! n: bit 0 12 cpi, 1 proportional, 2 condensed, 3 bold, 4 double-strike, 5 double
// width, 6 italic, 7 underline.
bool masterSelect(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC !");
    if (!n) return false;
    const std::uint8_t bits = (*n)[0];
    PrinterState& state = printer.state;
    state.pitch = (bits & 0x01) ? 12 : 10;
    state.proportional = (bits & 0x02) != 0;
    state.condensed = (bits & 0x04) != 0;
    state.bold = (bits & 0x08) != 0;
    state.doubleStrike = (bits & 0x10) != 0;
    state.doubleWidth = (bits & 0x20) != 0;
    state.italic = (bits & 0x40) != 0;
    state.underline = (bits & 0x80) != 0;
    state.characterPitch.reset();
    return true;
}

// ESC c nL nH: a fixed pitch of n/360 inch (ESC/P2), until a pitch command.
bool characterPitch(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 2, offset, "ESC c");
    if (!n) return false;
    const Units width = wordAt(*n, 0);
    if (width > 0) printer.state.characterPitch = width * inchOver(360);
    return true;
}

// ESC X m nL nH (ESC/P2 scalable fonts): m 1 proportional, m >= 5 a pitch of m/360 inch;
// the point size is not drawn.
bool scalableFont(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 3, offset, "ESC X");
    if (!n) return false;
    const std::uint8_t m = (*n)[0];
    if (m == 1) printer.state.proportional = true;
    if (m >= 5) {
        printer.state.proportional = false;
        printer.state.characterPitch = m * inchOver(360);
    }
    return true;
}

bool nationalSet(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC R");
    if (!n) return false;
    printer.state.nationalSet = (*n)[0];
    return true;
}

bool characterTable(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC t");
    if (!n) return false;
    const std::uint8_t table = (*n)[0];
    printer.state.characterTable = table == 0 || table == '0' ? kItalicTable : kGraphicsTable;
    return true;
}

}  // namespace

void addCharacterCommands(EscapeTable& table) {
    table['P'] = selectPitch<10>;
    table['M'] = selectPitch<12>;
    table['g'] = selectPitch<15>;
    table['p'] = proportional;
    table['x'] = quality;
    table[' '] = extraSpacing;
    table['c'] = characterPitch;
    table['X'] = scalableFont;
    table['!'] = masterSelect;
    table['E'] = setFlag<&PrinterState::bold, true>;
    table['F'] = setFlag<&PrinterState::bold, false>;
    table['G'] = setFlag<&PrinterState::doubleStrike, true>;
    table['H'] = setFlag<&PrinterState::doubleStrike, false>;
    table['4'] = setFlag<&PrinterState::italic, true>;
    table['5'] = setFlag<&PrinterState::italic, false>;
    table['6'] = setFlag<&PrinterState::upperControlsPrint, true>;
    table['7'] = setFlag<&PrinterState::upperControlsPrint, false>;
    table['W'] = switchFlag<&PrinterState::doubleWidth, 'W'>;
    table['w'] = switchFlag<&PrinterState::doubleHeight, 'w'>;
    table['-'] = underline;
    table['R'] = nationalSet;
    table['t'] = characterTable;
    table[0x0E] = setFlag<&PrinterState::doubleWidthLine, true>;  // ESC SO is SO
    table[0x0F] = setFlag<&PrinterState::condensed, true>;        // ESC SI is SI
}

void runCharacterControl(Printer& printer, std::uint8_t code) {
    switch (code) {
        case 0x0E:  // SO: double width to the end of the line
            printer.state.doubleWidthLine = true;
            break;
        case 0x0F:  // SI: condensed
            printer.state.condensed = true;
            break;
        case 0x12:  // DC2: condensed off
            printer.state.condensed = false;
            break;
        case 0x14:  // DC4: SO off
            printer.state.doubleWidthLine = false;
            break;
        default:  // NUL, BEL, DC1, DC3, CAN, DEL and the rest change nothing seen
            break;
    }
}

}  // namespace preview

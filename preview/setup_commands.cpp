// ESC @ (reset), ESC r (ribbon colour), ESC U (direction, which the time estimates count),
// and the setup commands that change nothing a picture shows (speed, paper handling,
// typeface, user-defined characters): understood and passed over with their parameters.
#include "preview/printer.hpp"

namespace preview {

namespace {

// ESC r n: 0 black, 1 magenta, 2 cyan, 3 violet, 4 yellow, 5 orange, 6 green; the mixed
// colours print with two bands of the ribbon. The printer also takes n as an ASCII digit.
constexpr unsigned kRibbonColours[] = {
    kBlackBit,                 // 0 black
    kMagentaBit,               // 1 magenta
    kCyanBit,                  // 2 cyan
    kMagentaBit | kCyanBit,    // 3 violet
    kYellowBit,                // 4 yellow
    kMagentaBit | kYellowBit,  // 5 orange
    kCyanBit | kYellowBit,     // 6 green
};

bool reset(Printer& printer, ByteReader&, std::size_t) {
    resetPrinter(printer.state, printer.family);
    printer.pages.setFormLength(std::nullopt);
    return true;
}

// ESC U n: 1 (or '1') prints every pass left to right, 0 in both directions.
bool direction(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC U");
    if (!n) return false;
    printer.state.unidirectional = ((*n)[0] & 1) != 0;
    return true;
}

bool selectColour(Printer& printer, ByteReader& in, std::size_t offset) {
    auto n = printer.parameters(in, 1, offset, "ESC r");
    if (!n) return false;
    unsigned colour = (*n)[0];
    if (colour >= '0' && colour <= '6') colour -= '0';
    if (colour >= std::size(kRibbonColours)) {
        printer.diagnostics.warnOnce(
            "colour", offset,
            "ESC r " + std::to_string(colour) + " is no ribbon colour; the colour stays");
        return true;
    }
    printer.state.colour = kRibbonColours[colour];
    return true;
}

template <std::size_t kCount>
bool passOver(Printer& printer, ByteReader& in, std::size_t offset) {
    return kCount == 0 ||
           printer.parameters(in, kCount, offset, describeCommand(printer.command)).has_value();
}

// ESC b m n1 ... NUL: the vertical tabs of channel m.
bool channelTabs(Printer& printer, ByteReader& in, std::size_t offset) {
    if (!printer.parameters(in, 1, offset, "ESC b")) return false;
    while (true) {
        auto n = printer.parameters(in, 1, offset, "ESC b");
        if (!n) return false;
        if ((*n)[0] == 0) return true;
    }
}

// ESC & NUL n m, then characters n to m: on 9-pin printers an attribute byte and eleven
// columns each; on 24-pin ones a0 a1 a2 and a1 columns of three bytes.
bool userCharacters(Printer& printer, ByteReader& in, std::size_t offset) {
    auto p = printer.parameters(in, 3, offset, "ESC &");
    if (!p) return false;
    const int first = (*p)[1];
    const int last = (*p)[2];
    for (int code = first; code <= last; ++code) {
        if (printer.family == Family::NinePin) {
            if (!printer.parameters(in, 12, offset, "ESC &")) return false;
            continue;
        }
        auto sizes = printer.parameters(in, 3, offset, "ESC &");
        if (!sizes || !printer.parameters(in, std::size_t{(*sizes)[1]} * 3, offset, "ESC &")) {
            return false;
        }
    }
    return true;
}

}  // namespace

void addSetupCommands(EscapeTable& table) {
    table['@'] = reset;
    table['r'] = selectColour;
    for (unsigned char command : {'O', '<', '8', '9', '=', '>', '#', 'T'}) {
        table[command] = passOver<0>;
    }
    table['U'] = direction;
    // N perforation skip, k typeface, S super/subscript, q outline, a justification, s
    // speed, i immediate print, I and m printable codes, / VFU channel, EM sheet feeder, %
    // user characters, h enlarged.
    for (unsigned char command :
         {'N', 'k', 'S', 'q', 'a', 's', 'i', 'I', 'm', '/', '\x19', '%', 'h'}) {
        table[command] = passOver<1>;
    }
    table[':'] = passOver<3>;  // copy the ROM characters
    table['b'] = channelTabs;
    table['&'] = userCharacters;
}

}  // namespace preview

// ESC ( X nL nH data: the ESC/P2 commands that say their own length. Those that move the
// paper or set units take effect; the others are passed over by their length, and one this
// previewer does not know is passed over with a warning.
#include <string_view>

#include "preview/printer.hpp"
#include "preview/text_printer.hpp"

namespace preview {

namespace {

// Commands understood and passed over: G graphics mode, i microweave, e dot size, c page
// format (top and bottom margins), t character table assignment, - score lines, B bar code,
// K monochrome/colour mode, a cut sheet feeding, s print speed, r colour mode.
constexpr std::string_view kPassedOver = "GiectBKasr-";

// ESC ( v and ESC ( V move in the ESC ( U unit; an ESC/P2 printer starts in 1/360 inch.
constexpr Units kDefaultUnit = inchOver(360);

// ESC ( U: one byte m (every unit m/3600 inch), or P V H mL mH (page, vertical and
// horizontal units over a base of mL + 256 mH a inch).
void setUnits(Printer& printer, std::span<const std::uint8_t> data, std::size_t offset) {
    PrinterState& state = printer.state;
    if (data.size() == 1) {
        if (data[0] == 0) return;
        state.unitPage = state.unitVertical = state.unitHorizontal = data[0] * inchOver(3600);
        return;
    }
    if (data.size() < 5) return;
    const Units base = wordAt(data, 3);
    auto unit = [&](std::uint8_t n) -> std::optional<Units> {
        if (n == 0 || base == 0) return std::nullopt;
        if (n * kUnitsPerInch % base != 0) {
            printer.diagnostics.warnOnce("inexact unit", offset,
                                         "ESC ( U unit " + std::to_string(n) + "/" +
                                             std::to_string(base) +
                                             " inch is kept to the nearest 1/21600 inch");
        }
        return (n * kUnitsPerInch + base / 2) / base;
    };
    if (auto page = unit(data[0])) state.unitPage = page;
    if (auto vertical = unit(data[1])) state.unitVertical = vertical;
    if (auto horizontal = unit(data[2])) state.unitHorizontal = horizontal;
}

// The unit of ESC ( v. A stream that set none with ESC ( U and sent raster bands (as CUPS's
// rastertoepson does) counts in rows of the last band unless the options ask for the
// printer's 1/360 inch: its pages then come out as they were drawn.
Units relativeFeedUnit(Printer& printer, std::size_t offset) {
    const PrinterState& state = printer.state;
    if (state.unitVertical) return *state.unitVertical;
    if (!state.lastRasterRow || printer.options.strictRelativeFeed) return kDefaultUnit;
    if (*state.lastRasterRow != kDefaultUnit) {
        printer.diagnostics.warnOnce(
            "relative feed rows", offset,
            "ESC ( v counted in rows of the last ESC . band (" +
                std::to_string(kUnitsPerInch / *state.lastRasterRow) +
                " an inch) since the stream set no unit with ESC ( U; an ESC/P2 printer counts "
                "1/360 inch (--strict-esc-p2 shows that)");
    }
    return *state.lastRasterRow;
}

bool extended(Printer& printer, ByteReader& in, std::size_t offset) {
    auto head = printer.parameters(in, 3, offset, "ESC (");
    if (!head) return false;
    const std::uint8_t command = (*head)[0];
    const std::string name = describeExtended(command);
    auto data = printer.parameters(in, wordAt(*head, 1), offset, name);
    if (!data) return false;
    PrinterState& state = printer.state;
    switch (command) {
        case 'U':
            setUnits(printer, *data, offset);
            return true;
        case 'V':
            if (data->size() < 2) return true;
            return printer.pages.moveTo(
                printer.pages.top() + wordAt(*data, 0) * state.unitVertical.value_or(kDefaultUnit),
                offset);
        case 'v': {
            if (data->size() < 2) return true;
            const auto rows = static_cast<std::int16_t>(wordAt(*data, 0));
            return printer.pages.moveTo(
                printer.pages.y() + rows * relativeFeedUnit(printer, offset), offset);
        }
        case 'C':
            if (data->size() >= 2 && wordAt(*data, 0) != 0) {
                printer.pages.setFormLength(wordAt(*data, 0) *
                                            state.unitPage.value_or(kDefaultUnit));
            }
            return true;
        case '^':  // the data printed as characters, control codes included
            for (std::uint8_t byte : *data) {
                if (!printer.text.print(printer, byte, offset)) return false;
            }
            return true;
        default:
            if (kPassedOver.find(static_cast<char>(command)) == std::string_view::npos) {
                printer.diagnostics.warnOnce(
                    name, offset,
                    "unknown command " + name + " skipped by its length (and any later one)");
            }
            return true;
    }
}

}  // namespace

void addExtendedCommands(EscapeTable& table) {
    table['('] = extended;
}

}  // namespace preview

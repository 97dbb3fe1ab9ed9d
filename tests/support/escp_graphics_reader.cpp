/*
 * Replays a printer's graphics stream in one pass, keeping the head column, the paper feed and the
 * current ink plane as it goes. Each graphics command is expanded into dots at that position,
 * stored both in the job's whole set and in a record of its own. Reading stops at the first byte
 * or command it does not know, or where data is cut short, and the error text says where.
 */
#include "tests/support/escp_graphics_reader.hpp"

namespace testing_support {

namespace {

// Each page's top row lies this many ESC J units below the one before, so that a page's
// rows are y - page * kFeedUnitsPerPage.
constexpr long kFeedUnitsPerPage = 100000;

// Codes other than 1, 2 and 4 count as black, so a test that cares about the exact code must look
// at the stream itself.
int planeOfColour(int code) {
    switch (code) {
        case 4:
            return 0;  // yellow
        case 1:
            return 1;  // magenta
        case 2:
            return 2;  // cyan
        default:
            return 3;  // black
    }
}

int bytesPerColumn(int mode) {
    return mode >= 32 ? 3 : 1;
}

}  // namespace

PrintedDots readGraphics(std::span<const std::uint8_t> stream, int rowsNumerator,
                         int rowsDenominator, bool colour) {
    PrintedDots printed;
    long feedUnits = 0;  // ESC J units since the top of the page
    int x = 0;
    // In colour, passes before the first ESC r count as black. The plane then holds across
    // carriage returns and form feeds.
    int plane = colour ? 3 : 0;
    std::size_t i = 0;
    auto need = [&](std::size_t count) { return i + count <= stream.size(); };
    auto columns = [&](int count, int perColumn, std::size_t dataAt) {
        // The division drops fractions: at 1/3 row a unit, 24 and 25 units both give row 8.
        const int top = static_cast<int>(feedUnits * rowsNumerator / rowsDenominator);
        // The record is added before any dot is looked at, so a blank pass still appears in
        // commands.
        GraphicsCommand& command = printed.commands.emplace_back();
        command.top = top;
        command.plane = plane;
        for (int column = 0; column < count; ++column) {
            for (int k = 0; k < perColumn; ++k) {
                const std::uint8_t byte = stream[dataAt + column * perColumn + k];
                for (int bit = 0; bit < 8; ++bit) {
                    // The top bit is the top pin: 0x81 as a column's second byte gives rows top +
                    // 8 and top + 15.
                    if (byte & (0x80 >> bit)) {
                        printed.dots.emplace(x + column, top + 8 * k + bit, plane);
                        command.dots.emplace(x + column, top + 8 * k + bit);
                    }
                }
            }
        }
        // The head stays after the last column, so a second command before a CR continues to the
        // right.
        x += count;
    };
    while (i < stream.size()) {
        const std::uint8_t byte = stream[i];
        if (byte == 0x0D) {
            x = 0;
            ++i;
        } else if (byte == 0x0C) {
            ++printed.pages;
            // Set, not added to, so feed left over from the old page cannot shift the new one.
            feedUnits = kFeedUnitsPerPage * printed.pages;  // the next page's top
            x = 0;
            ++i;
        } else if (byte == 0x1B && need(2)) {
            const std::uint8_t command = stream[i + 1];
            if (command == '*' && need(5)) {
                const int mode = stream[i + 2];
                const int count = stream[i + 3] | stream[i + 4] << 8;
                const int per = bytesPerColumn(mode);
                // Leaving the loop here keeps i short of the end, which the check after the loop
                // reports as a cut-off stream.
                if (!need(5 + static_cast<std::size_t>(count * per))) break;
                columns(count, per, i + 5);
                i += 5 + static_cast<std::size_t>(count * per);
            } else if ((command == 'K' || command == 'L') && need(4)) {
                const int count = stream[i + 2] | stream[i + 3] << 8;
                if (!need(4 + static_cast<std::size_t>(count))) break;
                columns(count, 1, i + 4);
                i += 4 + static_cast<std::size_t>(count);
            } else if (command == 'J' && need(3)) {
                feedUnits += stream[i + 2];
                i += 3;
            } else if (command == 'r' && need(3)) {
                plane = planeOfColour(stream[i + 2]);
                i += 3;
            } else if (command == 'U' && need(3)) {
                i += 3;
            } else {
                // A known command whose fixed arguments are missing also ends here: a final ESC J
                // without its count is reported as ESC 74.
                printed.error = "ESC " + std::to_string(command) + " at " + std::to_string(i);
                return printed;
            }
        } else {
            printed.error = "byte " + std::to_string(byte) + " at " + std::to_string(i);
            return printed;
        }
    }
    if (i != stream.size()) printed.error = "stream cut off at " + std::to_string(i);
    return printed;
}

}  // namespace testing_support

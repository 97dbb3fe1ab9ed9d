// Reads an ESC/P graphics stream back into dots, for tests that compare what a job sent
// with what it was asked to draw. Knows the commands our profiles send: ESC * m, ESC K,
// ESC L, ESC r, ESC U, ESC J, CR and FF.
#pragma once

#include <cstdint>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace testing_support {

// One graphics command's dots: a plane's pass as the printer received it.
struct GraphicsCommand {
    int top = 0;                         // the page row of its top pin
    int plane = 0;                       // as in PrintedDots::dots
    std::set<std::pair<int, int>> dots;  // (x, y)
};

struct PrintedDots {
    // (x, y, plane) of every dot printed; plane from the ESC r colour (black = 3), or 0
    // when no colour was selected. Page p's rows start at y = p * 100,000 ESC J units
    // (times the rows a unit).
    std::set<std::tuple<int, int, int>> dots;
    std::vector<GraphicsCommand> commands;  // in the order sent
    int pages = 0;
    std::string error;  // the first byte the reader did not understand
};

// `rowsPerFeedUnit` = raster rows per ESC J unit as a fraction (24-pin at 180 dpi: 1/1;
// 9-pin at 72 dpi, ESC J in 1/216 in: 1/3).
PrintedDots readGraphics(std::span<const std::uint8_t> stream, int rowsNumerator,
                         int rowsDenominator, bool colour);

}  // namespace testing_support

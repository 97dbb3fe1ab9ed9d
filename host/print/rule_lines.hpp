// Thin horizontal rules of a page's graphics (a table's lines, a total's rule), found in
// rows of 4-bit colours so that mixed pages print them as underlined blanks in one text
// line instead of a full-width bit-image pass each.
#pragma once

#include <cstdint>
#include <vector>

namespace host {

struct RuleLine {
    std::uint32_t left = 0, right = 0;  // first and last dot
    std::uint32_t top = 0;              // first row
};

struct RuleShape {
    std::uint32_t leastLength = 0;  // dots: shorter runs stay graphics
    std::uint32_t mostRows = 1;     // thicker lines stay graphics
    std::uint8_t colour = 0;        // the colour value of black ink
};

// Finds the rules in `rows` rows of `width` colours, `colour` alone, at least `leastLength`
// dots long, at most `mostRows` thick and with blank rows above and below (but for what
// crosses them, such as a table's columns), and clears them from the colours.
std::vector<RuleLine> takeRuleLines(std::vector<std::uint8_t>& colours, std::uint32_t width,
                                    std::uint32_t rows, const RuleShape& shape);

}  // namespace host

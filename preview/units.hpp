// Positions on the paper. Every unit an ESC/P printer counts in (1/60, 1/72, 1/120, 1/180,
// 1/216, 1/240, 1/360, 1/3600 inch and the character pitches) is a whole number of
// 1/21600 inch, so positions kept in it add up exactly, however many moves a page holds.
#pragma once

#include <cstdint>

namespace preview {

using Units = std::int64_t;  // 1/21600 inch

constexpr Units kUnitsPerInch = 21600;

// The unit 1/n inch.
constexpr Units inchOver(Units n) {
    return kUnitsPerInch / n;
}

// Rounds down, also for negative numerators.
constexpr std::int64_t floorDivide(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t quotient = numerator / denominator;
    return (numerator % denominator != 0 && (numerator < 0) != (denominator < 0)) ? quotient - 1
                                                                                  : quotient;
}

// The dot of a grid with `dpi` dots per inch nearest to `position`; a position halfway
// between two dots goes to the later one.
constexpr std::int64_t dotAt(Units position, std::uint32_t dpi) {
    return floorDivide(position * dpi + kUnitsPerInch / 2, kUnitsPerInch);
}

// Positions beyond these are not followed further: no paper is this long or wide, and the
// arithmetic above stays far from overflow.
constexpr Units kFarthestPosition = Units{1} << 40;

}  // namespace preview

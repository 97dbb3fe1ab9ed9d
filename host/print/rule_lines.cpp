#include "host/print/rule_lines.hpp"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

// A rule's neighbouring rows may be inked on a tenth of its length (columns that cross it),
// and its own rows must be inked on nine tenths.
constexpr std::uint32_t kCrossingTenths = 1;
constexpr std::uint32_t kSolidTenths = 9;

std::uint32_t inkedIn(const std::uint8_t* row, std::uint32_t left, std::uint32_t right,
                      std::uint8_t colour) {
    return static_cast<std::uint32_t>(std::count(row + left, row + right + 1, colour));
}

}  // namespace

std::vector<RuleLine> takeRuleLines(std::vector<std::uint8_t>& colours, std::uint32_t width,
                                    std::uint32_t rows, const RuleShape& shape) {
    std::vector<RuleLine> rules;
    auto rowAt = [&](std::uint32_t y) { return colours.data() + std::size_t{y} * width; };
    for (std::uint32_t y = 0; y < rows; ++y) {
        const std::uint8_t* row = rowAt(y);
        for (std::uint32_t x = 0; x < width;) {
            // Most of a row holds no ink of the colour: memchr passes over it many bytes at a
            // time.
            const void* found = std::memchr(row + x, shape.colour, width - x);
            if (found == nullptr) break;
            x = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(found) - row);
            std::uint32_t end = x;
            while (end + 1 < width && row[end + 1] == shape.colour) ++end;
            const std::uint32_t left = x, right = end, length = end - x + 1;
            x = end + 1;
            if (length < shape.leastLength) continue;
            auto blankAround = [&](std::uint32_t other) {
                return inkedIn(rowAt(other), left, right, shape.colour) * 10 <=
                       length * kCrossingTenths;
            };
            if (y > 0 && !blankAround(y - 1)) continue;
            std::uint32_t thick = 1;
            while (y + thick < rows && thick <= shape.mostRows &&
                   inkedIn(rowAt(y + thick), left, right, shape.colour) * 10 >=
                       length * kSolidTenths) {
                ++thick;
            }
            if (thick > shape.mostRows) continue;
            if (y + thick < rows && !blankAround(y + thick)) continue;
            for (std::uint32_t r = y; r < y + thick; ++r) {
                std::fill(rowAt(r) + left, rowAt(r) + right + 1, std::uint8_t{0});
            }
            rules.push_back({left, right, y});
        }
    }
    return rules;
}

}  // namespace host

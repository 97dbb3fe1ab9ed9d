// Building small ESC/P streams for the previewer's tests, and reading back where dots landed.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "preview/preview.hpp"

namespace preview_test {

using Bytes = std::vector<std::uint8_t>;

// Bytes from numbers and strings: bytes({0x1B, 'J', 24}) + text("AB").
Bytes bytes(std::initializer_list<int> values);
Bytes text(const std::string& characters);
Bytes operator+(Bytes a, const Bytes& b);

// One column of ESC * m with only its top dot: the dot lands at the head.
Bytes topDot(int mode = 39);

struct Dot {
    std::uint32_t x;
    std::uint32_t y;
    bool operator==(const Dot&) const = default;
    bool operator<(const Dot& other) const { return y != other.y ? y < other.y : x < other.x; }
};
std::string describe(const std::vector<Dot>& dots);

// Every dot of a plane, row by row.
std::vector<Dot> dotsOf(const preview::PagePicture& page,
                        preview::Plane plane = preview::Plane::Black);

preview::RenderOptions gridOptions(std::uint32_t horizontalDpi, std::uint32_t verticalDpi,
                                   std::uint32_t pins);
// Renders a stream that must render without fault.
preview::Rendering render(const Bytes& stream, const preview::RenderOptions& options);

}  // namespace preview_test

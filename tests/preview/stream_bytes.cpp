/*
 * Builds ESC/P byte streams, renders them and reads a page's set bits back as dot lists, which
 * become text so that a failed comparison shows coordinates.
 */
#include "tests/preview/stream_bytes.hpp"

#include <gtest/gtest.h>

namespace preview_test {

Bytes bytes(std::initializer_list<int> values) {
    Bytes out;
    for (int value : values) out.push_back(static_cast<std::uint8_t>(value));
    return out;
}

Bytes text(const std::string& characters) {
    return Bytes(characters.begin(), characters.end());
}

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes topDot(int mode) {
    const int bytesPerColumn = mode >= 64 ? 6 : mode >= 32 ? 3 : 1;
    Bytes column = bytes({0x1B, '*', mode, 1, 0, 0x80});
    // The column already holds its first data byte, hence the minus 1: mode 39 takes 3 bytes a
    // column, so 6 bytes grow to 8.
    column.resize(column.size() + bytesPerColumn - 1, 0);
    return column;
}

std::string describe(const std::vector<Dot>& dots) {
    std::string out;
    for (const Dot& dot : dots) {
        out += "(" + std::to_string(dot.x) + "," + std::to_string(dot.y) + ") ";
    }
    return out.empty() ? "no dots" : out;
}

// Rows run downwards and bits from the highest, so the dots come out already in the order of Dot's
// operator<; 0x40 in byte 1 gives x = 9.
std::vector<Dot> dotsOf(const preview::PagePicture& page, preview::Plane plane) {
    std::vector<Dot> dots;
    for (std::uint32_t y = 0; y < page.height(); ++y) {
        const std::uint8_t* row = page.row(plane, y);
        for (std::uint32_t i = 0; i < page.rowBytes(); ++i) {
            if (row[i] == 0) continue;
            for (int bit = 0; bit < 8; ++bit) {
                if (row[i] & (0x80 >> bit)) dots.push_back({i * 8 + bit, y});
            }
        }
    }
    return dots;
}

preview::RenderOptions gridOptions(std::uint32_t horizontalDpi, std::uint32_t verticalDpi,
                                   std::uint32_t pins) {
    preview::RenderOptions options;
    options.grid = {horizontalDpi, verticalDpi, pins};
    return options;
}

preview::Rendering render(const Bytes& stream, const preview::RenderOptions& options) {
    preview::Rendering rendering = preview::renderAll(stream, options);
    // EXPECT_EQ records a failure without stopping, so the caller still gets the rendering;
    // warnings are left for it to check.
    EXPECT_EQ(rendering.error, "");
    return rendering;
}

}  // namespace preview_test

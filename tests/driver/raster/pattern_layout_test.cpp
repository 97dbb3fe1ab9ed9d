// Pattern rows laid out as fill-row bytes, against the tiling rule bit by bit: short rows made
// from two words, long rows copied in runs, and the copies that repeat a period, each at
// sizes that end inside and on a word.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "driver/raster/pattern_layout.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes ruleImage(const Bytes& row, std::uint32_t width, std::uint32_t column0, std::uint32_t bytes) {
    Bytes image(bytes, 0);
    for (std::uint32_t i = 0; i < 8 * bytes; ++i) {
        const std::uint32_t column = (column0 + i) % width;
        if ((row[column / 8] >> (7 - column % 8)) & 1) image[i / 8] |= 0x80 >> (i % 8);
    }
    return image;
}

TEST(RasterPatternLayout, EveryWidthAndSizeFollowsTheTilingRule) {
    // Short rows whose words repeat after 1, 5, 8 and 63 words; long rows whose layout repeats
    // within a short fill row, and ones that do not repeat within any.
    const std::uint32_t widths[] = {1,  3,  7,  8,   10,  13,  16,  24,  40,  56,   63,
                                    64, 65, 71, 100, 127, 128, 129, 200, 360, 1001, 2880};
    const std::uint32_t sizes[] = {1, 7, 8, 9, 15, 63, 64, 65, 200, 361, 1203};
    std::mt19937 random(64);
    for (const std::uint32_t width : widths) {
        // Exactly the row's bytes, pad bits random: a read past the row leaves the vector.
        Bytes row((width + 7) / 8);
        for (auto& byte : row) byte = static_cast<std::uint8_t>(random());
        for (const std::uint32_t column0 : {0u, 1u, width / 2, width - 1}) {
            for (const std::uint32_t bytes : sizes) {
                SCOPED_TRACE(testing::Message() << "width " << width << " from column " << column0
                                                << ", " << bytes << " bytes");
                Bytes image(bytes + 16, 0xA5);
                driver::layOutPatternRow(image.data(), driver::planRowLayout(bytes, width, column0),
                                         row.data());
                ASSERT_EQ(Bytes(image.begin(), image.begin() + bytes),
                          ruleImage(row, width, column0, bytes));
                ASSERT_EQ(Bytes(image.begin() + bytes, image.end()), Bytes(16, 0xA5))
                    << "bytes written past the image";
            }
        }
    }
}

}  // namespace

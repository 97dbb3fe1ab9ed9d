// Resizing by area averaging: exact means when shrinking, blocks when enlarging, the
// overall tone kept, and a picture at its own size passing through untouched.
#include <gtest/gtest.h>

#include <numeric>

#include "host/image/resampler.hpp"
#include "tests/host/image/read_rows.hpp"

namespace {

using image::PixelKind;
using image_tests::readAllRows;

// Rows from memory.
class MemoryRows : public image::RowReader {
  public:
    MemoryRows(std::uint32_t width, std::uint32_t height, PixelKind kind,
               std::vector<std::uint8_t> pixels)
        : pixels_(std::move(pixels)) {
        header_.width = width;
        header_.height = height;
        header_.kind = kind;
        header_.dpiX = header_.dpiY = 100;
    }

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override {
        std::copy_n(pixels_.begin() + std::ptrdiff_t(rowsRead() * row.size()), row.size(),
                    row.begin());
        return true;
    }

  private:
    std::vector<std::uint8_t> pixels_;
};

TEST(Resampler, ShrinksToExactAreaMeans) {
    // 3 x 2 to 2 x 1: output pixel 0 covers source column 0 and half of column 1.
    MemoryRows source(3, 2, PixelKind::grey, {0, 90, 255, 30, 90, 255});
    auto rows = image::resample(source, 2, 1);
    // (0 + 30) * 2/6 + (90 + 90) * 1/6 = 10 + 30 = 40; (90 + 90) / 6 + (255 + 255) * 2/6 = 200.
    EXPECT_EQ(readAllRows(*rows), (std::vector<std::uint8_t>{40, 200}));
    EXPECT_DOUBLE_EQ(rows->header().dpiX, 100 * 2.0 / 3);
    EXPECT_DOUBLE_EQ(rows->header().dpiY, 50);
}

TEST(Resampler, EnlargesIntoBlocksAndKeepsChannelsApart) {
    MemoryRows source(2, 1, PixelKind::rgb, {255, 0, 0, 0, 0, 255});
    auto rows = image::resample(source, 4, 3);
    const auto pixels = readAllRows(*rows);
    const std::vector<std::uint8_t> row = {255, 0, 0, 255, 0, 0, 0, 0, 255, 0, 0, 255};
    ASSERT_EQ(pixels.size(), 36u);
    for (int y = 0; y < 3; ++y) {
        EXPECT_TRUE(std::equal(row.begin(), row.end(), pixels.begin() + 12 * y)) << y;
    }
}

TEST(Resampler, KeepsTheMeanToneAndPassesOwnSizeThrough) {
    std::vector<std::uint8_t> noise(97 * 61);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<std::uint8_t>((i * 131) % 256);
    const double mean = std::accumulate(noise.begin(), noise.end(), 0.0) / noise.size();
    for (auto [width, height] : {std::pair{40u, 25u}, std::pair{300u, 7u}, std::pair{1u, 1u}}) {
        MemoryRows source(97, 61, PixelKind::grey, noise);
        const auto pixels = readAllRows(*image::resample(source, width, height));
        ASSERT_EQ(pixels.size(), std::size_t{width} * height);
        const double resized = std::accumulate(pixels.begin(), pixels.end(), 0.0) / pixels.size();
        EXPECT_NEAR(resized, mean, 1.0) << width << " x " << height;
    }
    MemoryRows same(97, 61, PixelKind::grey, noise);
    EXPECT_EQ(readAllRows(*image::resample(same, 97, 61)), noise);
}

// Every output pixel is its area's mean rounded to the nearest level, halves up: worked
// out here for each pixel from the source pixels' overlaps on both axes at once. Sizes that
// divide unevenly make every kind of fraction; the last column and row of each span end
// exactly on a source pixel's edge.
TEST(Resampler, EveryPixelIsItsAreasMeanRoundedToTheNearest) {
    const std::uint32_t sourceWidth = 29, sourceHeight = 13;
    std::vector<std::uint8_t> noise(sourceWidth * sourceHeight * 3);
    for (std::size_t i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<std::uint8_t>((i * 151 + i / 7 * 29) % 256);
    }
    auto overlap = [](std::uint64_t out, std::uint64_t outs, std::uint64_t in, std::uint64_t ins) {
        // Output pixel `out` of `outs` spans [out * ins, (out + 1) * ins) in units where a
        // source pixel is `outs` wide.
        const std::uint64_t begin = std::max(out * ins, in * outs);
        const std::uint64_t end = std::min((out + 1) * ins, (in + 1) * outs);
        return end > begin ? end - begin : 0;
    };
    for (auto [width, height] :
         {std::pair{11u, 5u}, std::pair{7u, 13u}, std::pair{40u, 4u}, std::pair{3u, 29u}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        MemoryRows source(sourceWidth, sourceHeight, PixelKind::rgb, noise);
        const auto pixels = readAllRows(*image::resample(source, width, height));
        ASSERT_EQ(pixels.size(), std::size_t{width} * height * 3);
        const std::uint64_t total = std::uint64_t{sourceWidth} * sourceHeight;
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                for (int c = 0; c < 3; ++c) {
                    std::uint64_t sum = 0;
                    for (std::uint32_t sy = 0; sy < sourceHeight; ++sy) {
                        for (std::uint32_t sx = 0; sx < sourceWidth; ++sx) {
                            sum += overlap(x, width, sx, sourceWidth) *
                                   overlap(y, height, sy, sourceHeight) *
                                   noise[(sy * sourceWidth + sx) * 3 + c];
                        }
                    }
                    const std::uint64_t mean = (2 * sum + total) / (2 * total);
                    ASSERT_EQ(pixels[(y * width + x) * 3 + c], mean) << x << ", " << y;
                }
            }
        }
    }
}

}  // namespace

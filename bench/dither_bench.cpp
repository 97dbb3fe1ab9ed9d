// Floyd-Steinberg over a page of 1440 x 1980 pixels (8 in at 180 dpi), row by row as the
// print job and the CUPS filter dither: a text page in pure black and white, the same with
// a grey band down its left third (as the 8-bit raster benchmark's page), and a photo of
// greys everywhere. items_per_second counts pixels.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "host/image/dither.hpp"

namespace {

constexpr std::uint32_t kWidth = 1440, kHeight = 1980;

enum class Page { text, greyBand, photo };

std::vector<std::uint8_t> coverage(Page page) {
    std::vector<std::uint8_t> pixels(std::size_t{kWidth} * kHeight, 0);
    std::mt19937 random(5);
    for (std::uint32_t y = 0; y < kHeight; ++y) {
        std::uint8_t* row = pixels.data() + std::size_t{y} * kWidth;
        if (page == Page::photo) {
            for (std::uint32_t x = 0; x < kWidth; ++x) {
                row[x] = static_cast<std::uint8_t>((x * 255 / kWidth + y * 97 / kHeight) / 2 +
                                                   random() % 32);
            }
            continue;
        }
        // Lines of glyphs 21 rows high in every 30, strokes of a few pixels.
        if (y % 30 < 21) {
            for (std::uint32_t x = 0; x < kWidth; x += 3 + random() % 6) {
                if (random() % 3 == 0) row[x] = row[x + 1 < kWidth ? x + 1 : x] = 255;
            }
        }
        if (page == Page::greyBand) {
            for (std::uint32_t x = 0; x < kWidth / 3; ++x) {
                if (row[x] == 0) row[x] = static_cast<std::uint8_t>(255 - (96 + x * 128 / kWidth));
            }
        }
    }
    return pixels;
}

void floydSteinberg(benchmark::State& state, Page page) {
    const std::vector<std::uint8_t> pixels = coverage(page);
    std::vector<std::uint8_t> dots(kWidth);
    for (auto _ : state) {
        image::Ditherer ditherer(image::DitherMethod::floydSteinberg, kWidth);
        for (std::uint32_t y = 0; y < kHeight; ++y) {
            std::fill(dots.begin(), dots.end(), std::uint8_t{0});
            ditherer.row(std::span(pixels).subspan(std::size_t{y} * kWidth, kWidth), dots, 1);
            benchmark::DoNotOptimize(dots.data());
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kWidth * kHeight);
}

BENCHMARK_CAPTURE(floydSteinberg, text_page, Page::text)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floydSteinberg, grey_band_page, Page::greyBand)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(floydSteinberg, photo_page, Page::photo)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

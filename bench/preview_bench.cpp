// Previewing a 20-page stream at 360 x 180 dpi, 24 pins (ESC * 40, as the lq-360 profile
// prints): 8 x 11 inch pages of 2880 x 1980 dots, every pass full of dots (the worst case:
// half of all dots set). Per page: interpreting alone, and interpreting with the page
// encoded as PNG, which is what `pinprint preview` does. The target is under 50 ms a page,
// with memory within one page's picture: the counters give one picture's bytes and how far
// the process's peak memory grew while the stream was previewed, beyond the stream itself.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <vector>

#include "preview/preview.hpp"

namespace {

constexpr int kPages = 20;
constexpr int kColumns = 2880;  // 8 inches at 360 dpi
constexpr int kPasses = 83;     // 11 inches of 24 rows at 180 dpi, rounded up
constexpr int kBytesPerColumn = 3;

std::vector<std::uint8_t> twentyPages() {
    std::mt19937 random(360);
    std::vector<std::uint8_t> stream = {0x1B, '@', 0x1B, 'U', 1};
    for (int page = 0; page < kPages; ++page) {
        for (int pass = 0; pass < kPasses; ++pass) {
            const std::uint8_t header[] = {0x1B, '*', 40, kColumns & 0xFF, kColumns >> 8};
            stream.insert(stream.end(), std::begin(header), std::end(header));
            for (int i = 0; i < kColumns * kBytesPerColumn; ++i) {
                stream.push_back(static_cast<std::uint8_t>(random()));
            }
            const std::uint8_t advance[] = {0x0D, 0x1B, 'J', 24};
            stream.insert(stream.end(), std::begin(advance), std::end(advance));
        }
        stream.push_back(0x0C);
    }
    return stream;
}

long peakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

void preview(benchmark::State& state, bool encode) {
    const std::vector<std::uint8_t> stream = twentyPages();
    preview::RenderOptions options;
    options.grid = {360, 180, 24};
    const long before = peakKilobytes();
    std::size_t pictureBytes = 0;
    std::size_t encodedBytes = 0;
    for (auto _ : state) {
        const auto result = preview::renderStream(
            stream, options, [&](const preview::PagePicture& page, std::string*) {
                pictureBytes = std::size_t{page.rowBytes()} * page.height();
                if (encode) encodedBytes = preview::encodePicture(page, {}).size();
                return true;
            });
        if (result.pages != kPages || !result.error.empty()) state.SkipWithError("not 20 pages");
    }
    // Seconds a page, shown by the benchmark library in its own time unit.
    state.counters["per_page"] = benchmark::Counter(
        kPages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["picture_MB"] = static_cast<double>(pictureBytes) / 1e6;
    state.counters["png_kB"] = static_cast<double>(encodedBytes) / 1e3;
    state.counters["peak_growth_MB"] = static_cast<double>(peakKilobytes() - before) / 1e3;
    state.counters["stream_MB"] = static_cast<double>(stream.size()) / 1e6;
}

void BM_PreviewTwentyPages(benchmark::State& state) {
    preview(state, false);
}
void BM_PreviewTwentyPagesToPng(benchmark::State& state) {
    preview(state, true);
}

BENCHMARK(BM_PreviewTwentyPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewTwentyPagesToPng)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

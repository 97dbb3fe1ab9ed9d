// Two passes of alternate columns against one pass at the same resolution: a full page
// (8 x 11 in) of pixels through the raster page and the real module, for each two-pass
// profile and its one-pass twin (the same profile on one plane, without the CR). A third of
// the page is 50 % noise (a dithered grey), a third solid black, a third blank.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "bench/support/module_host.hpp"
#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"
#include "host/raster/raster_page.hpp"

namespace {

std::vector<std::uint8_t> picture(std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height, 0);
    std::mt19937 random(3);
    for (std::uint32_t y = 0; y < height * 2 / 3; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            pixels[std::size_t{y} * width + x] = y < height / 3 ? random() % 2 : 1;
        }
    }
    return pixels;
}

void printPage(benchmark::State& state, const char* stem, bool twoPass) {
    host::ProfileError profileError;
    auto profile = host::loadProfile(host::resolveProfilePath(stem), &profileError);
    if (!profile) {
        state.SkipWithError(profileError.message.c_str());
        return;
    }
    if (!twoPass) {
        profile->planes = 1;
        profile->columnInterleave = 1;
        for (host::VariantCommands* variant : {&profile->variant0, &profile->variant1}) {
            variant->passHeader.erase(variant->passHeader.begin());  // the CR
        }
    }
    const std::vector<std::uint8_t> pixels = picture(profile->width, profile->height);
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        bench::ModuleHost run;
        host::RasterCanvas canvas(run.host, *profile);
        bench::StoredRows rows(pixels, profile->width);
        host::RasterPage page(canvas, rows, profile->width, profile->height);
        host::PageJob job(run.host, *profile, {});
        const host::JobOutcome outcome = job.print(page);
        if (outcome.kind != host::JobOutcome::Kind::done) {
            state.SkipWithError(outcome.message.c_str());
            return;
        }
        bytes = run.sink.counters().bytes;
    }
    state.counters["pages/s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["stream_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK_CAPTURE(printPage, fx240_one_pass, "fx-240", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printPage, fx240_two_pass, "fx-240", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printPage, lq360_one_pass, "lq-360-2pass", false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printPage, lq360_two_pass, "lq-360-2pass", true)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Rasterisation over an A4 strip at 360 x 180 dpi (8 in wide: 2880 dots, 360 row bytes; one
// 24-pin pass per strip), four colour planes, through the real host and module, against memset
// and memcpy of the same bytes measured in the same run. bytes_per_ns counts the plane bytes
// the operation covers.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "driver/raster/pattern_fill.hpp"
#include "host/runtime/host.hpp"
#include "interface/host_interface.hpp"
#include "tests/support/harness/module_internals.hpp"
#include "tests/support/harness/raster_host.hpp"

namespace {

// One row of a plane is 360 bytes, so the three derived sizes are 2880 dots, 8640 bytes a plane
// and 34560 bytes for the four planes. The 8640 still fits the 16-bit type.
constexpr std::uint16_t kRowBytes = 360;
constexpr std::uint16_t kDots = kRowBytes * 8;
constexpr std::uint16_t kRows = 24;
constexpr unsigned kPlanes = 4;
constexpr std::uint16_t kPlaneBytes = kRowBytes * kRows;
constexpr double kStripBytes = double{kPlaneBytes} * kPlanes;

// The host with the module loaded and four plane buffers, as allocBands leaves them.
struct Strip {
    // Members initialise in declaration order, so `raster` has to stay declared before `host`,
    // which is a reference into it.
    Strip() : raster(kRowBytes, kRows, kPlanes), host(raster.mh.host) {
        for (unsigned i = 0; i < kPlanes; ++i) planes[i] = raster.plane(i);
    }
    // A PatternDesc with its rows in host memory, its rows random.
    platform::Addr pattern(std::uint16_t width, std::uint16_t height) {
        // Seeding with the width gives equal widths equal bits, so the drawPattern and kernel
        // benchmarks fill from the same pattern.
        testing_support::FillPattern fill(width, height, 1, 3);
        std::mt19937 random(width);
        for (std::uint8_t& byte : fill.bits) byte = static_cast<std::uint8_t>(random());
        // Kept so that BM_FillKernel can read the rows through a plain pointer; a later call
        // replaces them.
        rows = fill.bits;
        return raster.place(fill);
    }

    testing_support::RasterHost raster;
    host::Host& host;
    std::uint8_t* planes[kPlanes] = {};
    std::vector<std::uint8_t> rows;
};

void countBytes(benchmark::State& state, double bytes) {
    // The library multiplies the value by the iterations and divides by the elapsed seconds, so
    // dividing by 1e9 first yields bytes per nanosecond. A strip of 34560 bytes taking 1000 ns
    // reads 34.56.
    state.counters["bytes_per_ns"] =
        benchmark::Counter(bytes / 1e9, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DrawRectFullStrip(benchmark::State& state) {
    // Built before the loop, so loading the module and making the planes stay out of the measured
    // time.
    Strip strip;
    const auto& ops = testing_support::internals::operations();
    std::uint16_t colour = 5;
    for (auto _ : state) {
        strip.host.space().invoke<hostif::DrawRectFn>(ops.drawRect, 0, 0, kDots, kRows, colour);
        colour ^= 0xF;  // every plane alternates between set and clear
        benchmark::ClobberMemory();
    }
    countBytes(state, kStripBytes);
}

void BM_DrawHSpanFullRow(benchmark::State& state) {
    Strip strip;
    const auto& ops = testing_support::internals::operations();
    for (auto _ : state) {
        for (std::uint16_t y = 0; y < kRows; ++y) {
            // Starting at dot 3 puts the left edge inside a byte, so the span is not made of whole
            // bytes alone. The colour stays 0xA, so later iterations write the same dots again.
            strip.host.space().invoke<hostif::DrawHSpanFn>(ops.drawHSpan, 3, y, kDots - 6, 0xA);
        }
        benchmark::ClobberMemory();
    }
    countBytes(state, kStripBytes);
}

void BM_MemsetStrip(benchmark::State& state) {
    Strip strip;
    int value = 0;
    for (auto _ : state) {
        for (std::uint8_t* plane : strip.planes) std::memset(plane, value, kPlaneBytes);
        value ^= 0xFF;
        // Makes the compiler treat the planes as read here; otherwise it could drop stores that
        // the next iteration overwrites.
        benchmark::ClobberMemory();
    }
    countBytes(state, kStripBytes);
}

void BM_MemcpyStrip(benchmark::State& state) {
    Strip strip;
    // One plane's worth of source serves all four copies, so 34560 bytes are written from 8640
    // read.
    std::vector<std::uint8_t> source(kPlaneBytes, 0x5A);
    for (auto _ : state) {
        for (std::uint8_t* plane : strip.planes) std::memcpy(plane, source.data(), kPlaneBytes);
        benchmark::ClobberMemory();
    }
    countBytes(state, kStripBytes);
}

// drawPattern through the host: the module's own (streamed) kernel. Argument: pattern width.
void BM_DrawPatternFullStrip(benchmark::State& state) {
    Strip strip;
    const auto width = static_cast<std::uint16_t>(state.range(0));
    // Eight rows repeat three times down the 24-row strip.
    const platform::Addr pattern = strip.pattern(width, 8);
    const auto& ops = testing_support::internals::operations();
    std::uint16_t colour = 5;
    for (auto _ : state) {
        strip.host.space().invoke<hostif::DrawPatternFn>(ops.drawPattern, 0, 0, kDots, kRows,
                                                         pattern, colour);
        colour ^= 0xF;
        benchmark::ClobberMemory();
    }
    countBytes(state, kStripBytes);
}

// Either fill kernel on the same four plane buffers, without the host's calls.
void BM_FillKernel(benchmark::State& state, driver::FillKernel kernel) {
    Strip strip;
    const auto width = static_cast<std::uint16_t>(state.range(0));
    // Called for its side effect of filling `strip.rows`; it must come before the next line takes
    // their address.
    strip.pattern(width, 8);
    // Height 8 and the values 1 and 3 have to match what Strip::pattern passes to FillPattern.
    const driver::PatternRows rows{strip.rows.data(), width, 8, 1, 3};
    std::uint16_t ink = 1;
    for (auto _ : state) {
        for (std::uint8_t* plane : strip.planes) {
            // The band's end is its last row, 23, while fillPattern below is given the row count,
            // 24.
            const driver::BandView band{plane, 0, kRows - 1, kRowBytes};
            driver::fillPattern(band, 0, 0, kDots, kRows, rows, ink, kernel);
        }
        // Flips after all four planes, so they share one ink within an iteration.
        ink ^= 1;
        benchmark::ClobberMemory();
    }
    countBytes(state, kStripBytes);
}

void BM_DrawRandomLines(benchmark::State& state) {
    Strip strip;
    struct Line {
        std::uint16_t x0, y0, x1, y1, colour;
    };
    // The fixed seed repeats the same 10000 lines on every run, and the remainders keep both
    // endpoints within the strip and colours within 0 to 15.
    std::mt19937 random(10000);
    std::vector<Line> lines(10000);
    for (Line& line : lines) {
        line = {static_cast<std::uint16_t>(random() % kDots),
                static_cast<std::uint16_t>(random() % kRows),
                static_cast<std::uint16_t>(random() % kDots),
                static_cast<std::uint16_t>(random() % kRows),
                static_cast<std::uint16_t>(random() % 16)};
    }
    const auto& ops = testing_support::internals::operations();
    for (auto _ : state) {
        for (const Line& l : lines) {
            strip.host.space().invoke<hostif::DrawLineFn>(ops.drawLine, l.x0, l.y0, l.x1, l.y1,
                                                          l.colour);
        }
        benchmark::ClobberMemory();
    }
    // Reports lines per second, since the bytes touched vary with each line.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}

BENCHMARK(BM_MemsetStrip);
BENCHMARK(BM_MemcpyStrip);
BENCHMARK(BM_DrawRectFullStrip);
BENCHMARK(BM_DrawHSpanFullRow);
// Widths 8 and 16 are whole bytes and 10 is not; 100 repeats 28 times and leaves 80 dots, and 2880
// spans the row once.
BENCHMARK(BM_DrawPatternFullStrip)->Arg(8)->Arg(10)->Arg(16)->Arg(100)->Arg(2880);
BENCHMARK_CAPTURE(BM_FillKernel, streamed, driver::FillKernel::streamed)
    ->Arg(8)
    ->Arg(10)
    ->Arg(100)
    ->Arg(2880);
BENCHMARK_CAPTURE(BM_FillKernel, fetchPut, driver::FillKernel::fetchPut)->Arg(8)->Arg(10)->Arg(100);
BENCHMARK(BM_DrawRandomLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Pass conversion over a whole page: convertPass through the real host and module, against
// the dot-by-dot conversion and a memcpy of the same raster bytes, measured in the same run.
// A4-wide pages (8 × 11 in) at 360 × 180 and 180 × 180 dpi, 24 pins, one or four planes,
// dense (random dots) or mostly blank (a few blocks of text-like lines); and each pass
// conversion kernel the processor has on the dense 360 dpi page.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "driver/output/convert_pass.hpp"
#include "driver/output/rotate_kernels.hpp"
#include "driver/output/rotate_pass.hpp"
#include "driver/output/trim_length.hpp"
#include "host/runtime/driver_calls.hpp"
#include "host/runtime/host.hpp"
#include "interface/host_interface.hpp"
#include "tests/support/harness/module_harness.hpp"
#include "tests/support/harness/module_internals.hpp"

namespace {

// Times the module's conversion of raster passes to column bytes on generated pages and sets it
// against simpler work on the same bytes. main loads one host and module into a Bench, registers a
// convert, memcpy and perdot benchmark for each Variant and one for each rotation kernel, then
// runs them through RatioReporter, which keeps the times for the closing ratios. Bench::page
// builds a Page on first use and points the module's shared state at it, so a benchmark must call
// it before using the module. convertPage checks the module's output before it times anything.
constexpr std::uint16_t kPins = 24;
constexpr unsigned kPageRows = 11 * 180;
// Rounded up so that the last rows still get a pass: (1980 + 23) / 24 = 83 passes, which cover
// 1992 rows.
constexpr unsigned kPasses = (kPageRows + kPins - 1) / kPins;

struct Variant {
    unsigned dpi;
    unsigned planes;
    bool dense;
    // Gives names such as 360dpi/4plane/blank. They key Bench::pages and end the benchmark names
    // that printRatios looks up, so two variants must not share one.
    std::string name() const {
        return std::to_string(dpi) + "dpi/" + std::to_string(planes) + "plane/" +
               (dense ? "dense" : "blank");
    }
};

// A page held as the module holds strips: blocks of passesPerStrip passes per plane.
struct Page {
    // At 360 dpi a row is 360 bytes, a pass 360 × 24 = 8640, and 0xFFFF / 8640 = 7 passes make a
    // block of 60480 bytes. At 180 dpi 15 passes make 64800, so both block sizes fit in 16 bits.
    Page(host::Host& host, const Variant& v)
        : rowBytes(static_cast<std::uint16_t>(v.dpi)),  // 8 in × dpi ÷ 8 dots a byte
          passBytes(static_cast<std::uint16_t>(rowBytes * kPins)),
          passesPerStrip(static_cast<std::uint16_t>(0xFFFF / passBytes)) {
        // The fixed seed, 3604 for 360 dpi and four planes, gives the same dots in every run. One
        // generator serves all planes in turn, so their dots differ.
        std::mt19937 random(v.dpi * 10 + v.planes);
        blockBytes = static_cast<std::uint16_t>(passBytes * passesPerStrip);
        for (unsigned plane = 0; plane < v.planes; ++plane) {
            for (unsigned first = 0; first < kPasses; first += passesPerStrip) {
                const platform::MemHandle block = host.allocMem(hostif::kAllocFlags, blockBytes,
                                                                static_cast<std::uint16_t>(plane));
                blocks.push_back(host.resolveHandle(block, blockBytes));
                fill(blocks.back(), first * kPins, random, v.dense);
                // The last block can have spare room: at 360 dpi 12 blocks hold 84 passes, and the
                // stop at kPasses leaves the 84th without a handle.
                for (unsigned p = first; p < first + passesPerStrip && p < kPasses; ++p) {
                    passes[plane].push_back(block + (p - first) * passBytes);
                }
            }
        }
        columnBuffer = host.allocMem(hostif::kAllocFlags, passBytes, 0);
        // Counts whole blocks, spare room included, because memcpyPage copies whole blocks into a
        // buffer of this size.
        rasterBytes = std::size_t{blockBytes} * blocks.size();
    }

    // Dense: every dot set with even chance. Blank: four blocks of three 24-row text lines,
    // 3 in wide, a quarter of their dots set, down an otherwise empty page.
    void fill(std::uint8_t* block, unsigned firstRow, std::mt19937& random, bool dense) {
        for (unsigned row = 0; row < blockBytes / rowBytes; ++row) {
            std::uint8_t* bytes = block + row * rowBytes;
            const unsigned pageRow = firstRow + row;
            // Lines start at rows 60, 90 and 120 of each 480. The page's end must be tested too:
            // row 1980 is 4 × 480 + 60 and would otherwise start a fifth block of text in the
            // spare rows.
            const bool textRow = pageRow % 480 >= 60 && pageRow % 480 < 60 + 3 * 30 &&
                                 pageRow % 30 < 24 && pageRow < kPageRows;
            // At 360 dpi this is bytes 45 to 179, which is 135 bytes or 1080 dots: 3 in, starting
            // 1 in from the left.
            const unsigned textFrom = rowBytes / 8u, textTo = textFrom + rowBytes * 3u / 8u;
            for (unsigned b = 0; b < rowBytes; ++b) {
                if (dense) {
                    bytes[b] = static_cast<std::uint8_t>(random());
                } else if (textRow && b >= textFrom && b < textTo) {
                    // A bit survives only if it is set in both of two independent random bytes, a
                    // chance of one in four. Bytes outside the text are not written, so a blank
                    // page relies on blocks that start out zero.
                    const std::uint32_t r = random();
                    bytes[b] = static_cast<std::uint8_t>(r & (r >> 8));
                }
            }
        }
    }

    // Declaration order matters: the constructor derives passBytes from rowBytes and
    // passesPerStrip from passBytes, and members are initialised in this order.
    std::uint16_t rowBytes, passBytes, passesPerStrip, blockBytes = 0;
    std::vector<platform::MemHandle> passes[4];
    // Resolved once and kept, so the pointers hold only while the host leaves the blocks in place.
    std::vector<std::uint8_t*> blocks;
    platform::MemHandle columnBuffer = 0;
    std::size_t rasterBytes = 0;
};

struct Bench {
    testing_support::HostWithModule<testing_support::CountingSink> run{
        testing_support::Load::inProcess, host::HostOptions{.memoryBudget = 64u << 20}};
    host::Host& host = run.host;
    // Pages stay for the whole run, so repeated calls of a benchmark time the same memory. The
    // blocks of all eight variants come to about 11 MB, which the host's memory budget has to
    // cover.
    std::map<std::string, std::unique_ptr<Page>> pages;

    Page& page(const Variant& v) {
        namespace internals = testing_support::internals;
        auto& page = pages[v.name()];
        if (!page) page = std::make_unique<Page>(host, v);
        // The module has one set of these values while the pages differ in row size, pass size and
        // column buffer. They are therefore set on every call, also for a page built earlier.
        internals::pinCount() = kPins;
        host::DriverCalls(host).setRowBytes(page->rowBytes);
        internals::passBytes() = page->passBytes;
        internals::columnBuffer() = page->columnBuffer;
        const std::uint8_t header[10] = {9, 0x0D, 0x1B, 0x72, 0x06, 0x1B, 0x2A, 0x28, 0, 0};
        std::memcpy(internals::passHeader().bytes, header, sizeof header);
        internals::countFieldPos() = 8;
        host.setColourPrinting(v.planes > 1 ? 1 : 0);
        return *page;
    }
};

// The benchmark functions reach the host through this. main sets it before any of them runs, and
// it points to a local of main.
Bench* gBench = nullptr;

std::uint16_t convertPerDot(const std::uint8_t* source, std::uint8_t* columns,
                            std::uint16_t rowBytes, std::uint16_t passBytes) {
    // The buffer is reused from pass to pass, so the dots of the last one have to go first.
    std::memset(columns, 0, passBytes);
    driver::rotatePassPerDot(source, columns, rowBytes, kPins / 8);
    return driver::trimLength(columns, passBytes);
}

// The module's column bytes for every pass must be those of the dot-by-dot conversion.
bool sameBytes(Page& page, unsigned planes) {
    std::vector<std::uint8_t> reference(page.passBytes);
    for (unsigned plane = 0; plane < planes; ++plane) {
        for (platform::MemHandle pass : page.passes[plane]) {
            testing_support::internals::planeIndex() = static_cast<std::uint8_t>(plane);
            driver::convertPass(pass, page.passBytes);
            convertPerDot(gBench->host.resolveHandle(pass, page.passBytes), reference.data(),
                          page.rowBytes, page.passBytes);
            // Compares the full pass and not just the trimmed length, so the zero bytes after the
            // last dot must match as well.
            if (std::memcmp(reference.data(),
                            gBench->host.resolveHandle(page.columnBuffer, page.passBytes),
                            page.passBytes) != 0) {
                return false;
            }
        }
    }
    return true;
}

void convertPage(benchmark::State& state, Variant v) {
    Page& page = gBench->page(v);
    // Runs outside the timed loop. A mismatch skips the benchmark, so no time is reported for
    // wrong output.
    if (!sameBytes(page, v.planes)) {
        state.SkipWithError("convertPass differs from the dot-by-dot conversion");
        return;
    }
    for (auto _ : state) {
        for (unsigned plane = 0; plane < v.planes; ++plane) {
            // convertPass takes no plane argument, so the module's plane index has to be set
            // before the passes of each plane.
            testing_support::internals::planeIndex() = static_cast<std::uint8_t>(plane);
            for (platform::MemHandle pass : page.passes[plane]) {
                benchmark::DoNotOptimize(driver::convertPass(pass, page.passBytes));
            }
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.rasterBytes));
}

// Where every pass of every plane of `page` lies, resolved once outside the timed loop.
std::vector<const std::uint8_t*> passSources(Page& page, unsigned planes) {
    // Plane by plane and top to bottom, the order in which convertPage walks the passes.
    std::vector<const std::uint8_t*> sources;
    for (unsigned plane = 0; plane < planes; ++plane) {
        for (platform::MemHandle pass : page.passes[plane]) {
            sources.push_back(gBench->host.resolveHandle(pass, page.passBytes));
        }
    }
    return sources;
}

void convertPagePerDot(benchmark::State& state, Variant v) {
    Page& page = gBench->page(v);
    std::vector<std::uint8_t> columns(page.passBytes);
    const std::vector<const std::uint8_t*> sources = passSources(page, v.planes);
    for (auto _ : state) {
        for (const std::uint8_t* source : sources) {
            benchmark::DoNotOptimize(
                convertPerDot(source, columns.data(), page.rowBytes, page.passBytes));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.rasterBytes));
}

// One kernel's rotation of every pass (cleared first, as convertPass clears), without the
// module around it: the kernels side by side.
void rotatePage(benchmark::State& state, Variant v, driver::PassKernel kernel) {
    Page& page = gBench->page(v);
    std::vector<std::uint8_t> columns(page.passBytes);
    const std::vector<const std::uint8_t*> sources = passSources(page, v.planes);
    for (auto _ : state) {
        for (const std::uint8_t* source : sources) {
            // Part of the timed work, so that a kernel's time can be compared with that of
            // convertPass. There is no trimming here.
            std::memset(columns.data(), 0, columns.size());
            benchmark::DoNotOptimize(
                kernel.convert(source, columns.data(), page.rowBytes, kPins / 8));
        }
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.rasterBytes));
}

void memcpyPage(benchmark::State& state, Variant v) {
    Page& page = gBench->page(v);
    std::vector<std::uint8_t> copy(page.rasterBytes);
    for (auto _ : state) {
        std::uint8_t* out = copy.data();
        for (const std::uint8_t* block : page.blocks) {
            std::memcpy(out, block, page.blockBytes);
            out += page.blockBytes;
        }
        // Makes the compiler treat the copy as read; otherwise it could drop the memcpy whose
        // result nothing uses.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.rasterBytes));
}

// Prints, after the usual table, each conversion's time as a multiple of the memcpy of its
// page and the dot-by-dot conversion's as a multiple of it.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the benchmark; without, its one run.
        for (const Run& run : runs) {
            // A skipped benchmark leaves no time behind, so find gives 0 for it and printRatios
            // drops the row.
            if (run.error_occurred) continue;
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            const std::string name = run.run_name.function_name;
            // Once a median is stored, a single run of the same name must not overwrite it.
            if (!median && medians_.count(name) != 0) continue;
            if (median) medians_.insert(name);
            // The adjusted time is per iteration in the run's own unit. For microseconds the
            // multiplier is 1e6, so 250 becomes 250 × 1e9 / 1e6 = 250000 ns.
            nanoseconds_[name] =
                run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void printRatios(const std::vector<Variant>& variants) const {
        std::printf("\n%-26s %12s %12s %10s %12s\n", "page", "convert ns", "memcpy ns", "x memcpy",
                    "per-dot / it");
        for (const Variant& v : variants) {
            const double convert = find("convert/" + v.name());
            const double copy = find("memcpy/" + v.name());
            const double perDot = find("perdot/" + v.name());
            // A filter on the command line can leave out either benchmark; without both there is
            // no ratio, and convert is also a divisor below. A missing per-dot time only prints
            // 0.0.
            if (convert <= 0 || copy <= 0) continue;
            // With convert at 200000 ns, memcpy at 20000 and per-dot at 4000000, the row shows
            // 10.00 and 20.0.
            std::printf("%-26s %12.0f %12.0f %10.2f %12.1f\n", v.name().c_str(), convert, copy,
                        convert / copy, perDot > 0 ? perDot / convert : 0.0);
        }
    }

  private:
    double find(const std::string& name) const {
        const auto it = nanoseconds_.find(name);
        return it == nanoseconds_.end() ? 0 : it->second;
    }
    std::map<std::string, double> nanoseconds_;
    std::set<std::string> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Bench bench;
    gBench = &bench;
    std::vector<Variant> variants;
    for (unsigned dpi : {360u, 180u}) {
        for (unsigned planes : {1u, 4u}) {
            for (bool dense : {true, false}) variants.push_back({dpi, planes, dense});
        }
    }
    for (const Variant& v : variants) {
        // The prefixes convert/, memcpy/ and perdot/ must stay the ones printRatios searches for.
        benchmark::RegisterBenchmark(("convert/" + v.name()).c_str(), convertPage, v)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("memcpy/" + v.name()).c_str(), memcpyPage, v)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("perdot/" + v.name()).c_str(), convertPagePerDot, v)
            ->Unit(benchmark::kMicrosecond);
    }
    std::size_t kernelCount = 0;
    const driver::PassKernel* kernels = driver::passKernels(&kernelCount);
    for (std::size_t i = 0; i < kernelCount; ++i) {
        // Has the name of a variant above, so the kernels rotate the very page that
        // convert/360dpi/1plane/dense uses.
        const Variant dense360{360, 1, true};
        benchmark::RegisterBenchmark(
            (std::string("kernel/") + kernels[i].name + "/" + dense360.name()).c_str(), rotatePage,
            dense360, kernels[i])
            ->Unit(benchmark::kMicrosecond);
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Only now are the times there: ReportRuns collects them while the benchmarks run.
    reporter.printRatios(variants);
    benchmark::Shutdown();
    return 0;
}

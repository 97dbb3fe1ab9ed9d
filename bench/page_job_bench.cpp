// Whole page jobs: the test chart drawn and printed through the real module, pages per
// second, and the host memory a job holds at its peak, which must not grow with the pages.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "bench/support/module_host.hpp"
#include "host/draw/draw_page.hpp"
#include "host/draw/draw_script.hpp"
#include "host/job/page_job.hpp"
#include "host/profile/profile.hpp"

namespace {

// Times complete print jobs of the test chart and reports speed, stream size and memory.
// printChart loads a profile and parses the chart text from readChart once, then prints it in each
// iteration through a new host and module.
std::string readChart() {
    std::ifstream file(PINPRINT_SOURCE_DIR "/examples/test-chart.draw");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void printChart(benchmark::State& state, const char* stem) {
    host::ProfileError profileError;
    const auto profile = host::loadProfile(host::resolveProfilePath(stem), &profileError);
    if (!profile) {
        state.SkipWithError(profileError.message.c_str());
        return;
    }
    std::string error;
    const auto script = host::parseDrawScript(
        "test-chart.draw", readChart(), {profile->width, profile->pins, profile->height}, &error);
    if (!script) {
        state.SkipWithError(error.c_str());
        return;
    }
    // The Arg value from the registration, 1 or 10 pages.
    const auto pageCount = static_cast<std::size_t>(state.range(0));
    std::uint32_t peak = 0;
    std::uint64_t bytes = 0;
    for (auto _ : state) {
        // A new host each time keeps the peak and byte counts to one job; loading the module is
        // part of the measured time.
        bench::ModuleHost run;
        host::DrawPage page(run.host, *script, profile->pins);
        // The same page object is listed pageCount times, not copied, so it must outlive the print
        // call.
        std::vector<host::PageSource*> pages(pageCount, &page);
        host::PageJob job(run.host, *profile, {});
        const host::JobOutcome outcome = job.print(pages);
        if (outcome.kind != host::JobOutcome::Kind::done) {
            state.SkipWithError(outcome.message.c_str());
            return;
        }
        peak = run.host.memory().peakUsed();
        bytes = run.sink.counters().bytes;
    }
    // The library multiplies by iterations and divides by time: 10 pages in 5 iterations taking 2
    // s give 25 pages/s.
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pageCount),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_host_bytes"] = peak;
    state.counters["stream_bytes"] = static_cast<double>(bytes);
    // This is the high-water mark of the whole process, so it includes benchmarks that ran
    // earlier.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["max_rss_kib"] = static_cast<double>(usage.ru_maxrss);
}

}  // namespace

BENCHMARK_CAPTURE(printChart, lq180, "lq-180")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(printChart, lq180_colour, "lq-180-colour")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

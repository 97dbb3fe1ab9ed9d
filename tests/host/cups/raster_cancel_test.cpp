// The CUPS filter's raster job cancelled at every point in turn (before every strip and
// every send of a two-page job of four strips a page): the printer always gets whole pages,
// the one cut short ending after a whole pass with the trailer and its form feed, and every
// page shows exactly the dots of the rows it printed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "host/cups/raster_job.hpp"
#include "host/cups/raster_reader.hpp"
#include "preview/preview.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/raster_fixtures.hpp"

namespace {

using testing_support::Ink;
using testing_support::RasterPageDrawing;
using Dots = std::set<std::tuple<std::uint32_t, std::uint32_t, int>>;  // page, row, dot

constexpr std::uint16_t kPins = 24;
constexpr unsigned kWidth = 64;
constexpr unsigned kPasses = 8;

struct CancelledJob {
    host::JobReport report;
    std::string stream;
    int polls = 0;  // how often the job asked whether to stop
};

// Prints the raster as rastertopinprint does, stopping from the `cancelAt`th question on.
CancelledJob printRaster(const std::string& raster, int cancelAt) {
    const std::string out = testing_support::scratchDirectory("raster-cancel-out") + "/out.prn";
    host::JobRunnerOptions options;
    options.profile = "lq-180";
    options.output = out;
    options.modulePath = PINPRINT_MODULE_PATH;
    // Memory for the device record, the column buffer and two passes: strips of two passes.
    options.memory = hostif::device::minimumBytes + 1440 / 8 * kPins + 2 * (kWidth / 8 * kPins);
    CancelledJob job;
    host::JobRunner runner(options);
    const int fd = ::open(raster.c_str(), O_RDONLY | O_CLOEXEC);
    host::RasterReader reader(fd);
    host::RasterFormat first;
    std::string error;
    EXPECT_EQ(reader.nextPage(&first, &error), host::RasterReader::Next::page) << error;
    job.report = runner.run([&](host::JobContext& context) {
        host::PageJobOptions pageOptions = context.pageJobOptions();
        pageOptions.stopRequested = [&] { return job.polls++ >= cancelAt && cancelAt >= 0; };
        return host::printRasterPages(context, reader, first, pageOptions, {});
    });
    ::close(fd);
    job.stream = testing_support::readFile(out);
    return job;
}

// Every dot of every page the stream prints, and the number of pages; no stream of ours
// warrants a warning.
Dots printedDots(const std::string& stream, int* pages) {
    preview::RenderOptions options;
    options.grid = {180, 180, kPins};
    const auto rendering = preview::renderAll(
        std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), options);
    EXPECT_EQ(rendering.error, "");
    EXPECT_TRUE(rendering.warnings.empty()) << rendering.warnings.front();
    Dots dots;
    for (const preview::PagePicture& page : rendering.pages) {
        for (std::uint32_t y = 0; y < page.height(); ++y) {
            for (std::uint32_t x = 0; x < page.width(); ++x) {
                if (page.dot(preview::Plane::Black, x, y)) dots.emplace(page.number(), y, x);
            }
        }
    }
    *pages = static_cast<int>(rendering.pages.size());
    return dots;
}

TEST(RasterCancel, ACancelAtEveryPointInTurnLeavesWholePages) {
    RasterPageDrawing page;
    page.width = kWidth;
    page.height = kPasses * kPins;
    page.ink = [](unsigned x, unsigned y) { return (x + 2 * y) % 7 == 0 ? Ink::black : Ink::none; };
    const std::string raster =
        testing_support::scratchDirectory("raster-cancel") + "/two-pages.ras";
    testing_support::writeRaster(raster, CUPS_RASTER_WRITE_COMPRESSED, {page, page});

    const CancelledJob whole = printRaster(raster, -1);
    ASSERT_EQ(whole.report.outcome.kind, host::JobOutcome::Kind::done);
    ASSERT_EQ(whole.report.outcome.pagesSent, 2);
    int wholePages = 0;
    const Dots all = printedDots(whole.stream, &wholePages);
    ASSERT_EQ(wholePages, 2);
    ASSERT_GT(whole.polls, 2 * 4) << "a question before every strip of both pages at least";

    const std::string advance = "\r\x1bJ\x18";
    const std::string setup = "\x1bU\x01";
    const std::string ending = std::string("\x1bU") + '\0' + "\x0c";
    for (int k = 0; k < whole.polls; ++k) {
        SCOPED_TRACE(testing::Message() << "cancelled at question " << k);
        const CancelledJob cut = printRaster(raster, k);
        ASSERT_EQ(cut.report.outcome.kind, host::JobOutcome::Kind::done)
            << cut.report.outcome.message;
        ASSERT_TRUE(cut.report.outcome.stopped);
        const std::string& stream = cut.stream;
        // Either a page cut short, ended after a pass (or after its setup, before any pass)
        // with the trailer and the form feed, or (a cancel between pages) the pages before.
        const bool cutShort = stream.ends_with(ending);
        const std::size_t kept = cutShort ? stream.size() - ending.size() : stream.size();
        const std::string sent = stream.substr(0, kept);
        ASSERT_TRUE(whole.stream.starts_with(sent))
            << "what went out is the job as it prints uncancelled";
        if (cutShort) {
            ASSERT_TRUE(sent.ends_with(advance) || sent.ends_with(setup));
        } else {
            ASSERT_TRUE(stream.empty() || stream.ends_with("\x0c"));
        }

        int pages = 0;
        const Dots dots = printedDots(stream, &pages);
        const int pagesOut = static_cast<int>(std::count(stream.begin(), stream.end(), '\x0c'));
        ASSERT_EQ(pages, pagesOut);
        // The page cut short printed the passes whose advances follow the form feed before it.
        std::size_t passes = 0;
        if (cutShort) {
            const std::size_t before = pagesOut > 1 ? stream.rfind('\x0c', kept - 1) + 1 : 0;
            for (std::size_t at = before; (at = stream.find(advance, at)) < kept; ++at) ++passes;
        }
        Dots expected;
        for (const auto& dot : all) {
            const auto [dotPage, row, x] = dot;
            const bool shown =
                static_cast<int>(dotPage) < pagesOut ||
                (static_cast<int>(dotPage) == pagesOut && (!cutShort || row < passes * kPins));
            if (shown) expected.insert(dot);
        }
        ASSERT_EQ(dots, expected) << passes << " passes of page " << pagesOut;
    }
}

}  // namespace

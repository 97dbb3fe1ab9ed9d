// The worker's raster pages are the CUPS filter's: the same page, sent to the worker with
// columns on its left for it to drop and to rastertopinprint as a PWG raster of the columns
// kept, makes the same stream and the same warning. A page that ends before its last line
// prints blank below; a record cut short fails the job in one line.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/worker_protocol.hpp"
#include "tests/app/raster_files.hpp"
#include "tests/support/cli_runner.hpp"

namespace testing_support {
namespace {

// An address label at 180 dpi: 630 x 202 dots, eight passes of 24 rows and 10 rows below
// them, where a dot lies.
constexpr std::uint32_t kWidth = 630, kRows = 202;

bool labelDot(std::uint32_t x, std::uint32_t y) {
    return (x + 2 * y) % 7 < 3 || x == y || (y == 200 && x > 100);
}

void putWord(std::string& records, std::uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8) records += static_cast<char>(word >> shift);
}

// The label as 1-bit records with `left` columns of stray dots before it, which the worker
// drops; `lines` of its rows are sent before the page's end.
std::string labelRecords(std::uint32_t left, std::uint32_t lines = kRows) {
    const std::uint32_t width = left + kWidth, bytesPerLine = (width + 7) / 8;
    std::string records(1, static_cast<char>(app::kPageTag));
    for (std::uint32_t word : {width, kRows, bytesPerLine, 1u, left, kWidth, 180u, 180u}) {
        putWord(records, word);
    }
    for (std::uint32_t y = 0; y < lines; ++y) {
        std::string line(bytesPerLine, '\0');
        for (std::uint32_t x = 0; x < width; ++x) {
            if (x < left || labelDot(x - left, y))
                line[x / 8] |= static_cast<char>(0x80 >> (x % 8));
        }
        records += static_cast<char>(app::kLineTag) + line;
    }
    return records + static_cast<char>(app::kEndPageTag);
}

CommandResult runWorker(const std::string& dir, const std::string& records) {
    writeFile(dir + "/records", records);
    return runShell("'" PINPRINT_BINARY_DIR
                    "/bin/pinprint-app-worker' raster --profile lq-180 < '" +
                    dir + "/records'");
}

TEST(WorkerRaster, PagesPrintAsTheCupsFilterPrintsThem) {
    const std::string dir = scratchDirectory("worker-raster");
    writePwgRaster(dir + "/label.pwg", "oe_address-label_3.5x1.125in", 180,
                   {kWidth, kRows, labelDot});
    const CommandResult filter = runShell(
        "PPD='" PINPRINT_BINARY_DIR "/share/ppd/pinprint/pinprint-24pin.ppd' '" PINPRINT_BINARY_DIR
        "/bin/rastertopinprint' 1 user title 1 '' < '" +
        dir + "/label.pwg'");
    ASSERT_EQ(filter.exitCode, 0) << filter.err;
    const std::string warning =
        "page 1: rows 193 to 202 lie below the last whole pass and hold dots; they are left out";
    ASSERT_NE(filter.err.find("WARNING: " + warning), std::string::npos) << filter.err;
    // Columns dropped in whole bytes, in part of one, and across one.
    for (std::uint32_t left : {0u, 2u, 8u, 45u}) {
        SCOPED_TRACE("left " + std::to_string(left));
        const CommandResult worker = runWorker(dir, labelRecords(left));
        EXPECT_EQ(worker.exitCode, app::kWorkerDone) << worker.err;
        EXPECT_TRUE(worker.out == filter.out) << "the worker's stream differs from the filter's";
        EXPECT_EQ(worker.err, "warning: " + warning +
                                  ", as printing them would feed the paper past the page\n");
    }
}

TEST(WorkerRaster, APageMayEndEarlyButARecordMayNotBeCutShort) {
    const std::string dir = scratchDirectory("worker-raster-short");
    // 30 lines sent: the page prints them and blank paper below, as a page of blank lines.
    std::string blankBelow = labelRecords(0, 30);
    blankBelow.pop_back();
    for (std::uint32_t y = 30; y < kRows; ++y) {
        blankBelow += static_cast<char>(app::kLineTag) + std::string((kWidth + 7) / 8, '\0');
    }
    blankBelow += static_cast<char>(app::kEndPageTag);
    const CommandResult shortPage = runWorker(dir, labelRecords(0, 30));
    const CommandResult whole = runWorker(dir, blankBelow);
    EXPECT_EQ(shortPage.exitCode, app::kWorkerDone) << shortPage.err;
    EXPECT_EQ(shortPage.err, "");
    EXPECT_GT(shortPage.out.size(), 0u);
    EXPECT_TRUE(shortPage.out == whole.out);

    // A line record cut off within its bytes, after the page's first 30 lines.
    std::string cut = labelRecords(0, 31);
    cut.resize(cut.size() - 10);
    const CommandResult broken = runWorker(dir, cut);
    EXPECT_EQ(broken.exitCode, app::kWorkerBadInput);
    EXPECT_EQ(broken.err, "page 1: raster input, byte " + std::to_string(cut.size()) +
                              ": the input ends inside a record\n")
        << broken.err;
}

}  // namespace
}  // namespace testing_support

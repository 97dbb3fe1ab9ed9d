// The printer application's worker run on its own, as the application runs it: page headers
// at the bounds of what it takes (lines just long enough, columns kept up to the page's
// right edge) print, one byte or one column beyond them is refused in one line with exit 2.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/worker_protocol.hpp"
#include "tests/support/cli_runner.hpp"

namespace {

using testing_support::runShell;
using testing_support::scratchDirectory;
using testing_support::writeFile;

struct Header {
    std::uint32_t width, bytesPerLine, cropLeft, cropWidth;
};

// One page of 24 blank 1-bit lines at 180 dpi under `header`.
std::string pageRecords(const Header& header) {
    std::string records(1, static_cast<char>(app::kPageTag));
    const std::uint32_t words[] = {
        header.width, 24, header.bytesPerLine, 1, header.cropLeft, header.cropWidth, 180, 180};
    for (std::uint32_t word : words) {
        for (int shift = 0; shift < 32; shift += 8) records += static_cast<char>(word >> shift);
    }
    for (int line = 0; line < 24; ++line) {
        records += static_cast<char>(app::kLineTag);
        records += std::string(header.bytesPerLine, '\0');
    }
    records += static_cast<char>(app::kEndPageTag);
    return records;
}

TEST(WorkerHeader, PagesAtTheBoundsPrintAndOneBeyondThemIsRefused) {
    const std::string dir = scratchDirectory("worker-header");
    const std::string worker = std::string(PINPRINT_BINARY_DIR) + "/bin/pinprint-app-worker";
    const struct {
        const char* name;
        Header header;
        bool prints;
    } cases[] = {
        {"100 pixels in 13 bytes", {100, 13, 0, 100}, true},
        {"100 pixels in 12 bytes", {100, 12, 0, 100}, false},
        {"columns 1 + 99 of 100", {100, 13, 1, 99}, true},
        {"columns 1 + 100 of 100", {100, 13, 1, 100}, false},
        {"no column kept", {100, 13, 100, 0}, false},
        {"2000 pixels, wider than the printer", {2000, 250, 0, 2000}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(dir + "/records", pageRecords(c.header));
        const auto run = runShell("'" + worker + "' raster --profile lq-180 < '" + dir +
                                  "/records' > '" + dir + "/stream'");
        if (c.prints) {
            EXPECT_EQ(run.exitCode, app::kWorkerDone) << run.err;
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_EQ(run.exitCode, app::kWorkerBadInput);
            EXPECT_EQ(run.err,
                      "raster input, byte 33: a page of " + std::to_string(c.header.width) +
                          " x 24 pixels, " + std::to_string(c.header.bytesPerLine) +
                          " bytes a line, columns " + std::to_string(c.header.cropLeft) + " + " +
                          std::to_string(c.header.cropWidth) + " is out of bounds\n");
        }
    }
}

}  // namespace

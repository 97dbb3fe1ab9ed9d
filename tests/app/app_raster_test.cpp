// Raster jobs through the printer application: PWG raster sent with ipptool must reach the
// device as exactly the stream the pinprint command makes of the printable part of the page,
// also when the printer holds the data back for a while, when two printers print at once,
// and, cut after a pass, when the job is cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"

namespace testing_support {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A US fanfold page at 180 dpi is 1530 dots wide; the printable 1440 start 45 dots in.
constexpr std::uint32_t kPageWidth = 1530, kMargin = 45, kPrintable = 1440, kRows = 1980;

// Dots everywhere on the page but in a frame of blanks, with a diagonal and a checkered
// band, so that every pass carries data and the stream is large (a printer that stops
// taking data fills every pipe on the way).
Bitmap testPage() {
    return {kPageWidth, kRows, [](std::uint32_t x, std::uint32_t y) {
                if (x < 50 || y < 30 || x > 1500 || y > 1900) return x == y;
                if (y / 60 % 2 == 0) return (x + y) % 2 == 0;
                return (x * 7 + y * 3) % 11 < 5;
            }};
}

// A 1-bit page goes with print-color-mode bi-level, as IPP clients send it: PAPPL 1.3 hands
// the driver 1-bit lines only when the job's own raster type is 1-bit too.
const std::string kBiLevel = "ATTR keyword print-color-mode bi-level";

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// What pinprint print makes of the printable part of the page.
Bytes expectedStream(const std::string& folder, const std::string& profile) {
    const std::string pbm = folder + "/page.pbm", out = folder + "/expected.prn";
    writePbm(pbm, testPage(), kMargin, kPrintable);
    const CommandResult result =
        runPinprint("print '" + pbm + "' --profile " + profile + " -o '" + out + "'");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    return bytesOf(readFile(out));
}

class AppRaster : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(server.started()) << server.log();
        page = server.folder() + "/page.pwg";
        writePwgRaster(page, "na_letter_8.5x11in", 180, testPage());
        expected = expectedStream(server.folder(), "lq-180");
        ASSERT_FALSE(expected.empty());
    }
    AppServer server{::testing::UnitTest::GetInstance()->current_test_info()->name()};
    std::string page;
    Bytes expected;
};

TEST_F(AppRaster, PwgRasterPagePrintsThePinprintPrintStream) {
    const std::string device = server.folder() + "/lq.prn";
    writeFile(device, "");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + device));
    const int job = server.submit("lq", page, kBiLevel);
    ASSERT_GT(job, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", job, "completed")) << server.log();
    EXPECT_EQ(bytesOf(readFile(device)), expected);
}

TEST_F(AppRaster, APrinterThatStopsTakingDataForAWhileLosesNothingAndRepeatsNothing) {
    FifoDevice device(server.folder() + "/stalling", 20000, std::chrono::milliseconds(3000));
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", device.uri()));
    device.start();
    const int job = server.submit("lq", page, kBiLevel);
    ASSERT_GT(job, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", job, "completed")) << server.log();
    EXPECT_EQ(device.finish(), expected);
}

TEST_F(AppRaster, TwoPrintersPrintingAtOnceEachGetTheStreamOfOnePrintingAlone) {
    // Both devices hold their first bytes until both jobs are under way.
    FifoDevice first(server.folder() + "/first", 1, std::chrono::milliseconds(1500));
    FifoDevice second(server.folder() + "/second", 1, std::chrono::milliseconds(1500));
    ASSERT_TRUE(server.addPrinter("one", "lq-180", first.uri()));
    ASSERT_TRUE(server.addPrinter("two", "lq-180", second.uri()));
    first.start();
    second.start();
    auto one = std::async(std::launch::async, [&] { return server.submit("one", page, kBiLevel); });
    auto two = std::async(std::launch::async, [&] { return server.submit("two", page, kBiLevel); });
    const int jobOne = one.get(), jobTwo = two.get();
    ASSERT_GT(jobOne, 0);
    ASSERT_GT(jobTwo, 0);
    ASSERT_TRUE(server.waitForJob("one", jobOne, "completed")) << server.log();
    ASSERT_TRUE(server.waitForJob("two", jobTwo, "completed")) << server.log();
    EXPECT_EQ(first.finish(), expected);
    EXPECT_EQ(second.finish(), expected);
}

TEST_F(AppRaster, ACancelledJobEndsItsPageAfterAPassWithTheTrailerAndAFormFeed) {
    const std::string threePages = server.folder() + "/three.pwg";
    writePwgRaster(threePages, "na_letter_8.5x11in", 180, testPage(), 3);
    // The printer takes a little and then nothing, so the job is still printing page one
    // when it is cancelled.
    FifoDevice device(server.folder() + "/slow", 30000, std::chrono::milliseconds(2000));
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", device.uri()));
    device.start();
    const int job = server.submit("lq", threePages, kBiLevel);
    ASSERT_GT(job, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", job, "processing")) << server.log();
    const CommandResult cancelled = server.app("cancel -d lq -j " + std::to_string(job));
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.err;
    ASSERT_TRUE(server.waitForJob("lq", job, "canceled")) << server.log();
    const Bytes got = device.finish();

    // The start of page one as far as a pass's advance (CR ESC J 24), then ESC U 0 and FF.
    const Bytes advance = {0x0D, 0x1B, 0x4A, 0x18}, ending = {0x1B, 0x55, 0x00, 0x0C};
    ASSERT_GT(got.size(), ending.size() + advance.size());
    ASSERT_LT(got.size(), expected.size());
    const std::size_t cut = got.size() - ending.size();
    EXPECT_TRUE(std::equal(ending.begin(), ending.end(), got.begin() + cut));
    EXPECT_TRUE(std::equal(advance.begin(), advance.end(), got.begin() + cut - advance.size()));
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + cut, expected.begin()));
}

}  // namespace
}  // namespace testing_support

// Raster jobs through the printer application: PWG raster sent with ipptool must reach the
// device as exactly the stream the pinprint command makes of the printable part of the page,
// also when the printer holds the data back for a while, when two printers print at once,
// and, cut after a pass, when the job is cancelled.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"
#include "tests/support/image_writers.hpp"

namespace testing_support {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A US fanfold page at 180 dpi is 1530 dots wide; the printable 1440 start 45 dots in. Of
// its 1980 rows the printer prints the 82 whole passes of 24 (a pass more would run past
// the sheet): 1968 rows, a page the pinprint command prints alike.
constexpr std::uint32_t kPageWidth = 1530, kMargin = 45, kPrintable = 1440, kRows = 1980,
                        kPrintedRows = 1968;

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

// Pages enough to outlast the buffers between the worker and a printer on loopback (pipes,
// and a socket's send buffer of up to 4 MiB): about 5.5 MB of stream.
constexpr int kManyPages = 16;

// What may reach a printer after it stopped taking data and the job was cancelled: the
// sends the worker gathered (4 KiB), what its output pipe and PAPPL's device buffer hold,
// the connection's send buffer (the system doubles 4 KiB), the printer's own receive window,
// and the rest of the pass in progress with the page's end (about 40 kB in all here); a page
// is about 340 kB.
constexpr std::size_t kInFlightLimit = 64 * 1024;

Bytes repeated(const Bytes& page, int times) {
    Bytes all;
    for (int i = 0; i < times; ++i) all.insert(all.end(), page.begin(), page.end());
    return all;
}

Bytes bytesOf(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

// What pinprint print makes of the printable part of the page.
Bytes expectedStream(const std::string& folder, const std::string& profile) {
    const std::string pbm = folder + "/page.pbm", out = folder + "/expected.prn";
    Bitmap printed = testPage();
    printed.height = kPrintedRows;
    writePbm(pbm, printed, kMargin, kPrintable);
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
    Bytes expected;  // one page
};

TEST_F(AppRaster, PwgRasterPagePrintsThePinprintPrintStream) {
    const std::string device = server.folder() + "/lq.prn";
    writeFile(device, "");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + device));
    const int job = server.submit("lq", page);
    ASSERT_GT(job, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", job, "completed")) << server.log();
    EXPECT_EQ(bytesOf(readFile(device)), expected);
}

// A grey picture the size of the printable area at the printer's resolution and longer than
// a sheet: the worker decodes it and prints it as pinprint print does, flowing onto a second
// page, byte for byte.
TEST_F(AppRaster, PngPrintsThePinprintPrintStream) {
    PngDrawing drawing;
    drawing.width = kPrintable;
    drawing.height = kRows;
    drawing.dpi = 180;
    for (std::uint32_t y = 0; y < kRows; ++y) {
        for (std::uint32_t x = 0; x < drawing.width; ++x) {
            drawing.samples.push_back(static_cast<std::uint16_t>((x / 6 + y / 3) % 256));
        }
    }
    const std::string picture = server.folder() + "/ramp.png";
    writeFile(picture, pngFile(drawing));
    const std::string device = server.folder() + "/lq.prn";
    writeFile(device, "");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + device));
    const int job = server.submit("lq", picture);
    ASSERT_GT(job, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", job, "completed")) << server.log();

    const std::string out = server.folder() + "/picture.prn";
    const CommandResult printed =
        runPinprint("print '" + picture + "' --profile lq-180 -o '" + out + "'");
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(readFile(device), readFile(out));
}

// A printer that cannot fire adjacent dots: each line in two passes of alternate columns, as
// pinprint print sends it. US letter at 240 x 72 dpi is 2040 dots wide, the printable 1920
// from 60 in, and its 792 rows are 99 whole passes; pinprint print places the printable part
// one dot a pixel (--scale 1), as the grid is not square.
TEST(AppTwoPass, PwgRasterPagePrintsThePinprintPrintStream) {
    AppServer server("two-pass");
    ASSERT_TRUE(server.started()) << server.log();
    const Bitmap page{2040, 792, [](std::uint32_t x, std::uint32_t y) {
                          return (y / 20 % 2 == 0 && x > 100 && x < 1800) || (x + y) % 9 == 0;
                      }};
    const std::string raster = server.folder() + "/page.pwg";
    writePwgRaster(raster, "na_letter_8.5x11in", 240, page, 1, 72);
    const std::string pbm = server.folder() + "/page.pbm", out = server.folder() + "/expected.prn";
    writePbm(pbm, page, 60, 1920);
    const CommandResult expected =
        runPinprint("print '" + pbm + "' --scale 1 --profile fx-240 -o '" + out + "'");
    ASSERT_EQ(expected.exitCode, 0) << expected.err;

    const std::string device = server.folder() + "/fx.prn";
    writeFile(device, "");
    ASSERT_TRUE(server.addPrinter("fx", "fx-240", "file://" + device));
    const int job = server.submit("fx", raster);
    ASSERT_GT(job, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("fx", job, "completed")) << server.log();
    EXPECT_EQ(readFile(device), readFile(out));
}

TEST_F(AppRaster, APrinterThatStopsTakingDataForAWhileLosesNothingAndRepeatsNothing) {
    // More pages than every buffer between the worker and the printer holds, so that the
    // pause reaches the worker, whose sends are refused and repeated.
    const std::string manyPages = server.folder() + "/many.pwg";
    writePwgRaster(manyPages, "na_letter_8.5x11in", 180, testPage(), kManyPages);
    SocketPrinter printer(20000, std::chrono::milliseconds(2000));
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", printer.uri()));
    const int job = server.submit("lq", manyPages);
    ASSERT_GT(job, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", job, "completed")) << server.log();
    EXPECT_TRUE(printer.finish() == repeated(expected, kManyPages));
    EXPECT_NE(server.log().find("those sends were repeated"), std::string::npos) << server.log();
}

TEST_F(AppRaster, TwoPrintersPrintingAtOnceEachGetTheStreamOfOnePrintingAlone) {
    // Both printers hold their first bytes until both jobs are under way.
    SocketPrinter first(1, std::chrono::milliseconds(1500));
    SocketPrinter second(1, std::chrono::milliseconds(1500));
    ASSERT_TRUE(server.addPrinter("one", "lq-180", first.uri()));
    ASSERT_TRUE(server.addPrinter("two", "lq-180", second.uri()));
    auto one = std::async(std::launch::async, [&] { return server.submit("one", page); });
    auto two = std::async(std::launch::async, [&] { return server.submit("two", page); });
    const int jobOne = one.get(), jobTwo = two.get();
    ASSERT_GT(jobOne, 0);
    ASSERT_GT(jobTwo, 0);
    ASSERT_TRUE(server.waitForJob("one", jobOne, "completed")) << server.log();
    ASSERT_TRUE(server.waitForJob("two", jobTwo, "completed")) << server.log();
    EXPECT_EQ(first.finish(), expected);
    EXPECT_EQ(second.finish(), expected);
}

TEST_F(AppRaster, ACancelledJobEndsItsPageAfterAPassWithTheTrailerAndAFormFeed) {
    // More pages than every buffer between the worker and the printer holds, and a printer
    // that takes a little and then nothing for a while: the job is printing when cancelled.
    // (A raster job's Print-Job answers when the job has ended.)
    const std::string manyPages = server.folder() + "/many.pwg";
    writePwgRaster(manyPages, "na_letter_8.5x11in", 180, testPage(), kManyPages);
    SocketPrinter printer(30000, std::chrono::milliseconds(2000));
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", printer.uri()));
    auto submitted = std::async(std::launch::async, [&] { return server.submit("lq", manyPages); });
    ASSERT_TRUE(server.waitForJob("lq", 1, "processing")) << server.log();
    const CommandResult cancelled = server.app("cancel -d lq -j 1");
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.err;
    submitted.get();
    ASSERT_TRUE(server.waitForJob("lq", 1, "canceled")) << server.log();
    const Bytes got = printer.finish();

    const Bytes all = repeated(expected, kManyPages);
    ASSERT_LT(got.size(), all.size()) << "the job was cut short";
    // What went out is the start of the whole job's stream, cut after a pass's advance
    // (CR ESC J 24) or after a page's setup (ESC U 1, before its first pass), then ESC U 0
    // and FF; or cut between two pages.
    const Bytes advance = {0x0D, 0x1B, 0x4A, 0x18}, setup = {0x1B, 0x55, 0x01};
    const Bytes ending = {0x1B, 0x55, 0x00, 0x0C};
    auto endsWith = [](const Bytes& bytes, std::size_t end, const Bytes& tail) {
        return end >= tail.size() &&
               std::equal(tail.begin(), tail.end(), bytes.begin() + end - tail.size());
    };
    std::size_t cut = got.size();
    if (endsWith(got, cut, ending) && (endsWith(got, cut - ending.size(), advance) ||
                                       endsWith(got, cut - ending.size(), setup))) {
        cut -= ending.size();
    } else {
        EXPECT_EQ(got.size() % expected.size(), 0u) << "not cut between two pages";
    }
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + cut, all.begin()));
}

// A cancel stops the job close to where the printer is: what the printer gets after it
// has stopped taking data is what the small buffers on the way hold (the worker's output
// pipe, the connection's send buffer, the printer's own window) and the end of the pass in
// progress, never the pages the worker had printed ahead of it.
TEST_F(AppRaster, ACancelledJobSendsLittleMoreThanThePrinterHadTaken) {
    const std::string manyPages = server.folder() + "/many.pwg";
    writePwgRaster(manyPages, "na_letter_8.5x11in", 180, testPage(), kManyPages);
    constexpr std::size_t kTaken = 30000;
    SocketPrinter printer(kTaken, std::chrono::milliseconds(3000));
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", printer.uri()));
    auto submitted = std::async(std::launch::async, [&] { return server.submit("lq", manyPages); });
    ASSERT_TRUE(printer.waitUntilHolding()) << server.log();
    // Time for the worker to run ahead as far as the buffers let it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ASSERT_EQ(server.app("cancel -d lq -j 1").exitCode, 0);
    submitted.get();
    ASSERT_TRUE(server.waitForJob("lq", 1, "canceled")) << server.log();
    const Bytes got = printer.finish();
    EXPECT_LT(got.size(), kTaken + kInFlightLimit);
}

}  // namespace
}  // namespace testing_support

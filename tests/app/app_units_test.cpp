// The printer application's pure parts: its own option spellings, and how a PAPPL raster
// header becomes the worker's page header.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.hpp"
#include "app/job_worker.hpp"
#include "app/page_crop.hpp"
#include "app/printer_description.hpp"

namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLine, TranslatesProfileAndDeviceUriAndNamesTheAddedPrinter) {
    struct Case {
        Arguments in, out;
    };
    const Case cases[] = {
        {{"pinprint-app", "add", "lq", "--profile", "lq-180", "--device-uri", "usb://E/LQ"},
         {"pinprint-app", "add", "-d", "lq", "-m", "lq-180", "-v", "usb://E/LQ"}},
        {{"pinprint-app", "add", "--profile=fx-60", "--device-uri=file:///tmp/x", "fx"},
         {"pinprint-app", "add", "-m", "fx-60", "-v", "file:///tmp/x", "-d", "fx"}},
        // PAPPL's own spelling passes unchanged, and a value is never taken for a name.
        {{"pinprint-app", "add", "-d", "lq", "-m", "lq-180", "-v", "socket://h"},
         {"pinprint-app", "add", "-d", "lq", "-m", "lq-180", "-v", "socket://h"}},
        {{"pinprint-app", "submit", "-d", "lq", "letter.txt"},
         {"pinprint-app", "submit", "-d", "lq", "letter.txt"}},
        {{"pinprint-app", "server", "-o", "server-port=8631"},
         {"pinprint-app", "server", "-o", "server-port=8631"}},
    };
    for (const Case& c : cases) EXPECT_EQ(app::translateArguments(c.in), c.out);
}

cups_page_header2_t header(unsigned width, unsigned bits, cups_cspace_t space, unsigned dpi) {
    cups_page_header2_t h{};
    h.cupsWidth = width;
    h.cupsHeight = 100;
    h.cupsBitsPerPixel = bits;
    h.cupsBytesPerLine = (width * bits + 7) / 8;
    h.cupsColorSpace = space;
    h.HWResolution[0] = h.HWResolution[1] = dpi;
    return h;
}

TEST(PageCrop, FormatsAndTheQuarterInchSideMargin) {
    struct Case {
        cups_page_header2_t in;
        app::PixelFormat format;
        std::uint32_t cropLeft, cropWidth;
    };
    const Case cases[] = {
        {header(1530, 1, CUPS_CSPACE_K, 180), app::PixelFormat::black1, 45, 1485},
        {header(1530, 8, CUPS_CSPACE_K, 180), app::PixelFormat::black8, 45, 1485},
        {header(1020, 8, CUPS_CSPACE_SW, 120), app::PixelFormat::grey8, 30, 990},
        {header(510, 24, CUPS_CSPACE_SRGB, 60), app::PixelFormat::rgb8, 15, 495},
        {header(10, 1, CUPS_CSPACE_K, 180), app::PixelFormat::black1, 10, 0},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto page = app::pageHeaderFor(c.in, nullptr, &error);
        ASSERT_TRUE(page) << error;
        EXPECT_EQ(page->format, c.format);
        EXPECT_EQ(page->cropLeft, c.cropLeft);
        EXPECT_EQ(page->cropWidth, c.cropWidth);
    }
    // A 1-bit page under PAPPL's 8-bit header: the client's lines, PAPPL's line count.
    cups_page_header2_t document = header(1530, 1, CUPS_CSPACE_K, 180);
    document.cupsHeight = 2000;
    std::string error;
    const auto oneBit = app::pageHeaderFor(header(1530, 8, CUPS_CSPACE_SW, 180), &document, &error);
    ASSERT_TRUE(oneBit) << error;
    EXPECT_EQ(oneBit->format, app::PixelFormat::black1);
    EXPECT_EQ(oneBit->bytesPerLine, 192u);
    EXPECT_EQ(oneBit->height, 100u);
    // Lines a byte too short; and a width whose bits wrap to 8 in 32 bits, one byte a line.
    cups_page_header2_t shortLines = header(100, 8, CUPS_CSPACE_K, 180);
    shortLines.cupsBytesPerLine = 99;
    cups_page_header2_t wrapping = header(0xAAAAAAABu, 24, CUPS_CSPACE_SRGB, 180);
    wrapping.cupsBytesPerLine = 1;
    for (const cups_page_header2_t& bad :
         {header(100, 16, CUPS_CSPACE_K, 180), header(100, 32, CUPS_CSPACE_CMYK, 180),
          header(0, 1, CUPS_CSPACE_K, 180), shortLines, wrapping}) {
        std::string error;
        EXPECT_FALSE(app::pageHeaderFor(bad, nullptr, &error));
        EXPECT_NE(error.find("raster page: "), std::string::npos);
    }
}

// A worker that prints nothing while it works is still asked about a cancel now and then:
// one asked to stop after a few looks ends with SIGTERM long before it would have, also
// when the thread that started it blocks SIGTERM (the server's do while it starts).
TEST(JobWorker, ACancelReachesAWorkerThatPrintsNothing) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "SIGTERM blocked" : "SIGTERM open");
        std::thread starter([blocked] {
            if (blocked) {
                sigset_t term;
                sigemptyset(&term);
                sigaddset(&term, SIGTERM);
                ::pthread_sigmask(SIG_BLOCK, &term, nullptr);
            }
            std::string error;
            auto worker = app::JobWorker::start(
                "/bin/sleep", {"30"}, [](std::span<const std::uint8_t>) { return true; }, &error);
            ASSERT_TRUE(worker) << error;
            int asked = 0;
            const auto started = std::chrono::steady_clock::now();
            const app::JobWorker::Outcome outcome = worker->finish([&] { return ++asked >= 3; });
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
            EXPECT_TRUE(worker->cancelled());
            EXPECT_EQ(outcome.exitCode, -1) << "ended by the signal";
            EXPECT_GE(asked, 3);
        });
        starter.join();
    }
}

// A cancel reaches a worker that takes no more input too: the send stops waiting and what the
// worker read ahead is not printed on.
TEST(JobWorker, ACancelEndsASendTheWorkerDoesNotTake) {
    std::string error;
    auto worker = app::JobWorker::start(
        "/bin/sleep", {"30"}, [](std::span<const std::uint8_t>) { return true; }, &error);
    ASSERT_TRUE(worker) << error;
    const std::vector<std::uint8_t> record(std::size_t{1} << 20, 0x55);  // more than a pipe holds
    int asked = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_TRUE(worker->send(record, [&] { return ++asked >= 3; }));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
    EXPECT_TRUE(worker->cancelled());
    EXPECT_EQ(worker->finish().exitCode, -1) << "ended by the signal";
}

// PAPPL's modify reports success for a printer's description and keeps the old one: such a
// modify is refused before anything is sent; its job defaults and other sub-commands pass.
TEST(ModifyArguments, APrintersDescriptionIsRefusedAndEverythingElsePasses) {
    struct Case {
        std::vector<std::string> arguments;
        bool honoured;
    };
    const Case cases[] = {
        {{"pinprint-app", "modify", "-d", "lq", "-o", "printer-location=Office"}, false},
        {{"pinprint-app", "modify", "-d", "lq", "-o", "print-quality=high", "-o",
          "printer-geo-location=geo:1,2"},
         false},
        {{"pinprint-app", "modify", "-d", "lq", "-o", "printer-organizational-unit=IT"}, false},
        {{"pinprint-app", "modify", "-d", "lq", "-o", "print-quality=high"}, true},
        {{"pinprint-app", "modify", "-d", "lq", "-o", "printer-location-x=1"}, true},
        {{"pinprint-app", "modify", "-d", "lq", "-o"}, true},
        {{"pinprint-app", "add", "-d", "lq", "-o", "printer-location=Office"}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::modifyIsHonoured(c.arguments), c.honoured) << c.arguments.back();
    }
}

// A descriptor the server holds without close-on-exec (PAPPL's sockets, devices and spool
// files) is not the worker's.
TEST(JobWorker, AWorkerInheritsNoDescriptorButItsPipes) {
    const int leaked = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(leaked, 3);
    std::string error, out;
    auto worker = app::JobWorker::start(
        "/bin/sh",
        {"-c",
         "test -e /proc/self/fd/" + std::to_string(leaked) + " && echo inherited || echo closed"},
        [&](std::span<const std::uint8_t> bytes) {
            out.append(bytes.begin(), bytes.end());
            return true;
        },
        &error);
    ASSERT_TRUE(worker) << error;
    EXPECT_EQ(worker->finish().exitCode, 0);
    ::close(leaked);
    EXPECT_EQ(out, "closed\n");
}

}  // namespace

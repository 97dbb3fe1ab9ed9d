// Clients of the printer application that hold a printer: a raster document whose client
// stops sending but keeps the connection open ends its job after the document timeout, and
// the printer prints the next job; a timeout outside its range is refused at start.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <future>
#include <string>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"
#include "tests/support/shell_command.hpp"

namespace testing_support {
namespace {

// The device is a plain file, which takes data at once, so the missing half of the raster is what
// the job waits for.
TEST(AppStream, ARasterThatStopsComingEndsItsJobAfterTheDocumentTimeout) {
    AppServer server("stalled", {"document-timeout=2"});
    ASSERT_TRUE(server.started()) << server.log();
    const std::string device = server.folder() + "/lq.prn";
    writeFile(device, "");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + device));
    const std::string page = server.folder() + "/page.pwg";
    // 3.5 by 1.125 inches at 180 dpi is 630 by 202.5 dots; the bitmap covers the 202 whole rows
    // with a diagonal line.
    writePwgRaster(page, "oe_address-label_3.5x1.125in", 180,
                   {630, 202, [](std::uint32_t x, std::uint32_t y) { return x == y; }});
    const std::string whole = readFile(page);

    // Print-Job with half the page, then nothing, the connection left open.
    http_t* http = httpConnect2("127.0.0.1", server.port(), nullptr, AF_INET, HTTP_ENCRYPTION_NEVER,
                                1, 10000, nullptr);
    ASSERT_NE(http, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 server.printerUri("lq").c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 "stalling");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "image/pwg-raster");
    // The clock starts before the request goes out, so the measured time covers the server's whole
    // wait and the lower bound below holds however slow the sending is.
    const auto sent = std::chrono::steady_clock::now();
    // A variable length sends the request in chunks and promises no total, so the server cannot
    // tell from the headers that half of the document is missing.
    ASSERT_EQ(cupsSendRequest(http, request, "/ipp/print/lq", CUPS_LENGTH_VARIABLE),
              HTTP_STATUS_CONTINUE);
    ASSERT_EQ(cupsWriteRequestData(http, whole.data(), whole.size() / 2), HTTP_STATUS_CONTINUE);
    // Without the flush, bytes could stay in the client's own buffer and the server would see less
    // than the half written above.
    httpFlushWrite(http);

    // No response is read, so no job number is known here; it is 1 because this is the new
    // server's first job.
    ASSERT_TRUE(server.waitForJob("lq", 1, "aborted", 20)) << server.log();
    const auto waited = std::chrono::steady_clock::now() - sent;
    // An end before two seconds would have a cause other than the timeout; the upper bound leaves
    // ten seconds for a slow machine.
    EXPECT_GE(waited, std::chrono::seconds(2));
    EXPECT_LT(waited, std::chrono::seconds(12));

    // The printer is free again.
    const std::string text = server.folder() + "/next.txt";
    writeFile(text, "next\n");
    const int next = server.submit("lq", text);
    ASSERT_GT(next, 0) << server.log();
    EXPECT_TRUE(server.waitForJob("lq", next, "completed", 20)) << server.log();
    // The stalled connection stays open until the next job has completed: closing it earlier would
    // end the first document by itself and prove nothing about the timeout.
    ippDelete(request);
    httpClose(http);
}

// A worker killed in the middle of a raster job: the job is aborted, saying why.
TEST(AppStream, AWorkerKilledMidJobAbortsItsJobSayingWhy) {
    AppServer server("killed");
    ASSERT_TRUE(server.started()) << server.log();
    // After 2000 bytes the printer pauses for three seconds, which is the time the test has to
    // find and kill the worker.
    SocketPrinter printer(2000, std::chrono::milliseconds(3000));
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", printer.uri()));
    const std::string pages = server.folder() + "/pages.pwg";
    writePwgRaster(pages, "na_letter_8.5x11in", 180,
                   {1530, 1980, [](std::uint32_t x, std::uint32_t y) { return (x ^ y) % 5 == 0; }},
                   4);
    // Submitting runs in its own thread because it may not return while the printer holds back,
    // and the kill must happen in that time.
    auto submitted = std::async(std::launch::async, [&] { return server.submit("lq", pages); });
    ASSERT_TRUE(printer.waitUntilHolding()) << server.log();
    std::string worker;
    // -P keeps the match to children of this test's server, so workers of tests running alongside
    // are left alone.
    runCapturingOutput("pgrep -P " + std::to_string(server.pid()) + " -f pinprint-app-worker",
                       &worker);
    ASSERT_FALSE(worker.empty()) << server.log();
    // stoi stops at the newline after the first process number; on empty output it would throw,
    // hence the assertion before it.
    ASSERT_EQ(::kill(std::stoi(worker), SIGKILL), 0);
    submitted.get();
    ASSERT_TRUE(server.waitForJob("lq", 1, "aborted", 30)) << server.log();
    printer.finish();
    EXPECT_NE(server.log().find("[Job 1] the job worker was killed by a signal"), std::string::npos)
        << server.log();
}

// The document timeout and the device timeout (a printer that takes nothing) alike.
TEST(AppStream, ATimeoutOutsideOneToAnHourIsRefused) {
    const std::string folder = scratchDirectory("timeout-range");
    for (const std::string option : {"document-timeout", "device-timeout"}) {
        for (const char* seconds : {"0", "3601", "ten"}) {
            std::string out;
            // The outer timeout ends a server that accepted the value and kept running. That exit
            // is nonzero too, so only the message checked below proves the refusal.
            const int status = runCapturingOutput("SNAP_COMMON='" + folder + "' HOME='" + folder +
                                                      "' timeout 20 " + PINPRINT_APP_PATH +
                                                      " server -o server-port=0 -o " + option +
                                                      "=" + seconds + " 2>&1",
                                                  &out);
            EXPECT_NE(status, 0) << option << "=" << seconds;
            EXPECT_NE(
                out.find(option + ": '" + seconds + "' is not a number of seconds (1 to 3600)"),
                std::string::npos)
                << out;
        }
        // Both ends of the range are valid. The prefix, "doc" or "dev", gives each of the four
        // servers its own name, such as doc-timeout-1.
        for (const char* seconds : {"1", "3600"}) {
            AppServer server(option.substr(0, 3) + "-timeout-" + seconds, {option + "=" + seconds});
            EXPECT_TRUE(server.started()) << option << "=" << seconds << "\n" << server.log();
        }
    }
}

}  // namespace
}  // namespace testing_support

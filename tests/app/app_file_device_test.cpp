// A folder device whose folder is removed while a job writes into it: the job fails saying
// its output is lost (never "completed"), the next job waits for the folder instead of
// making a file where it was, and prints once the folder is back.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"

namespace testing_support {
namespace {

// The condition is tested before the clock, so it runs at least once, and one that already holds
// returns without a sleep. The limit is only looked at between polls, so a slow condition can
// overrun it.
bool waitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(AppFileDevice, AFolderRemovedMidJobFailsTheJobAndTheNextWaitsForIt) {
    AppServer server("gone-folder");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string out = server.folder() + "/out";
    std::filesystem::create_directory(out);
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + out));
    const std::string page = server.folder() + "/page.pwg";
    // The bitmap fills the label at 180 dpi: 3.5 in x 180 = 630 dots across, and 1.125 in x 180 =
    // 202.5, cut to 202 lines.
    writePwgRaster(page, "oe_address-label_3.5x1.125in", 180,
                   {630, 202, [](std::uint32_t x, std::uint32_t y) { return (x + y) % 3 == 0; }});
    const std::string whole = readFile(page);

    // A raster streamed in two halves: the job's file is open in the folder between them.
    http_t* http = httpConnect2("127.0.0.1", server.port(), nullptr, AF_INET, HTTP_ENCRYPTION_NEVER,
                                1, 10000, nullptr);
    ASSERT_NE(http, nullptr);
    ipp_t* request = ippNewRequest(IPP_OP_PRINT_JOB);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 server.printerUri("lq").c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, "me");
    // The output file takes its name from the job, so this name is what makes label.prn the file
    // to wait for below.
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, "label");
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_MIMETYPE, "document-format", nullptr,
                 "image/pwg-raster");
    // With a variable length the body goes out in chunks and no total is announced, which lets the
    // test pause in the middle of the document.
    ASSERT_EQ(cupsSendRequest(http, request, "/ipp/print/lq", CUPS_LENGTH_VARIABLE),
              HTTP_STATUS_CONTINUE);
    ASSERT_EQ(cupsWriteRequestData(http, whole.data(), whole.size() / 2), HTTP_STATUS_CONTINUE);
    // Pushes out what the client library still buffers; otherwise part of the first half could
    // stay here while the test waits for the server to act on it.
    httpFlushWrite(http);
    // The folder may go only once the job's file exists in it. Removed earlier, it would be
    // missing when the job opens its output, which is the second job's case.
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(out + "/label.prn"); },
                        std::chrono::seconds(20)))
        << server.log();
    std::filesystem::remove_all(out);
    // Subtracting the first half, instead of halving again, keeps the last byte when the size is
    // odd.
    ASSERT_EQ(cupsWriteRequestData(http, whole.data() + whole.size() / 2,
                                   whole.size() - whole.size() / 2),
              HTTP_STATUS_CONTINUE);
    // Reading the response also ends the chunked body. The answer is dropped because the verdict
    // is taken from the job's state below.
    ippDelete(cupsGetResponse(http, "/ipp/print/lq"));
    ippDelete(request);
    httpClose(http);

    ASSERT_TRUE(server.waitForJob("lq", 1, "aborted", 20)) << server.log();
    EXPECT_EQ(server.jobAttribute("lq", 1, "job-state-message"),
              "the output file " + out +
                  "/label.prn was removed while the job printed: the "
                  "job's output is lost");

    // The next job waits for the folder: nothing is made where it was.
    const std::string text = server.folder() + "/next.txt";
    writeFile(text, "after the folder came back\n");
    const int next = server.submit("lq", text);
    ASSERT_GT(next, 0) << server.log();
    // The log line shows that the server has tried the folder; without this wait, the check that
    // nothing was made there could pass merely by being early.
    ASSERT_TRUE(waitFor(
        [&] {
            return server.log().find("The folder " + out +
                                     " is gone: its jobs wait until it is back.") !=
                   std::string::npos;
        },
        std::chrono::seconds(20)))
        << server.log();
    EXPECT_FALSE(std::filesystem::exists(out));

    std::filesystem::create_directory(out);
    ASSERT_TRUE(server.waitForJob("lq", next, "completed", 30)) << server.log();
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(out)) {
        struct stat info {};
        ASSERT_EQ(::stat(entry.path().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path() << ": the server's alone";
        EXPECT_GT(info.st_size, 0) << entry.path();
        ++files;
    }
    // Exactly one file, the second job's: the aborted job must not bring its label.prn back.
    EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace testing_support

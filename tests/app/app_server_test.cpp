// The printer application end to end: a private server on loopback, printers with file
// devices in its folder, jobs sent with ipptool, and the device files compared byte for
// byte with what the pinprint command makes of the same input.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"

namespace testing_support {
namespace {

std::string touch(const std::string& path) {
    writeFile(path, "");
    return "file://" + path;
}

TEST(AppServer, PrinterAttributesListTheProfilesResolutionMediaAndColourModes) {
    AppServer server("attributes");
    ASSERT_TRUE(server.started()) << server.log();
    struct Case {
        const char* profile;
        const char* resolution;
        const char* colourModes;
    };
    for (const Case& c : {Case{"lq-180", "180dpi", "bi-level,monochrome"},
                          Case{"fx-120", "120x72dpi", "bi-level,monochrome"},
                          // Two planes of one ink: a monochrome printer.
                          Case{"fx-240", "240x72dpi", "bi-level,monochrome"},
                          Case{"lq-180-colour", "180dpi", "auto,bi-level,color,monochrome"}}) {
        SCOPED_TRACE(c.profile);
        const std::string name = std::string("p-") + c.profile;
        ASSERT_TRUE(server.addPrinter(name, c.profile, touch(server.folder() + "/" + name)));
        const CommandResult result =
            server.ipptool("-tv '" + server.printerUri(name) + "' get-printer-attributes.test");
        ASSERT_EQ(result.exitCode, 0) << result.out;
        EXPECT_NE(result.out.find("printer-resolution-supported (resolution) = " +
                                  std::string(c.resolution)),
                  std::string::npos);
        EXPECT_NE(result.out.find("print-color-mode-supported (1setOf keyword) = " +
                                  std::string(c.colourModes)),
                  std::string::npos);
        // Continuous fanfold, cut sheets and a label, all within the 8-inch carriage.
        EXPECT_NE(result.out.find("media-supported (1setOf keyword) = "
                                  "na_letter_8.5x11in,na_fanfold-eur_8.5x12in,iso_a4_210x297mm,"
                                  "na_legal_8.5x14in,oe_address-label_3.5x1.125in"),
                  std::string::npos);
        EXPECT_NE(result.out.find("text/plain"), std::string::npos);
    }
}

TEST(AppServer, RefusesAnUnknownProfileAndDoesNotListen) {
    AppServer server("refuse");
    ASSERT_TRUE(server.started()) << server.log();
    const CommandResult added = server.app(
        "add nope --profile no-such-printer --device-uri "
        "'" +
        touch(server.folder() + "/nope") + "'");
    EXPECT_NE(added.exitCode, 0);
    EXPECT_NE(added.err.find("no-such-printer"), std::string::npos) << added.err;
    // Loopback only by default: the port does not answer on the machine's other addresses
    // is not testable without them, so check what the server says it listens on.
    EXPECT_NE(server.log().find("localhost:" + std::to_string(server.port())), std::string::npos)
        << server.log();
}

TEST(AppServer, TextJobPrintsTheTextJobsStream) {
    AppServer server("text");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string device = server.folder() + "/lq.prn";
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(device)));
    const std::string text = server.folder() + "/letter.txt";
    writeFile(text, "Dear reader,\n\nthis goes out in the printer's own Roman: caf\xc3\xa9.\n");
    const int job = server.submit("lq", text);
    ASSERT_GT(job, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", job, "completed")) << server.log();

    const std::string expected = server.folder() + "/expected.prn";
    ASSERT_EQ(runPinprint("text '" + text + "' --profile lq-180 -o '" + expected + "'").exitCode,
              0);
    EXPECT_EQ(readFile(device), readFile(expected));
}

// A printer's queue prints its jobs by job-priority, and in the order they came (PAPPL lists
// a printer's jobs newest first).
TEST(AppServer, AQueuePrintsByPriorityThenInTheOrderTheJobsCame) {
    AppServer server("queue-order");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string device = server.folder() + "/lq.prn";
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(device)));
    ASSERT_EQ(server.app("pause -d lq").exitCode, 0);
    struct Job {
        const char* text;
        const char* attributes;
    };
    const std::vector<Job> jobs = {
        {"first", ""}, {"second", ""}, {"urgent", "ATTR integer job-priority 90"}, {"third", ""}};
    for (const Job& job : jobs) {
        writeFile(server.folder() + "/" + job.text + ".txt", std::string(job.text) + "\n");
        ASSERT_GT(server.submit("lq", server.folder() + "/" + job.text + ".txt", job.attributes), 0)
            << server.log();
    }
    ASSERT_EQ(server.app("resume -d lq").exitCode, 0);
    ASSERT_TRUE(server.waitForJob("lq", 4, "completed")) << server.log();
    std::string printed;
    for (const char* text : {"urgent", "first", "second", "third"}) {
        const std::string expected = server.folder() + "/" + text + ".prn";
        ASSERT_EQ(runPinprint("text " + quoted(server.folder() + "/" + text + ".txt") +
                              " --profile lq-180 -o " + quoted(expected))
                      .exitCode,
                  0);
        printed += readFile(expected);
    }
    EXPECT_EQ(readFile(device), printed);
}

// A job small enough to sit in the device's buffer until its last flush, on a device that
// refuses every write (/dev/full): the job did not print, and it does not end completed.
TEST(AppServer, ADeviceThatRefusesTheLastFlushFailsTheJob) {
    // /dev/full takes nothing: a device folder of /dev allows it.
    AppServer server("device-full", {"file-device-folder=/dev"});
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file:///dev/full"));
    const std::string text = server.folder() + "/short.txt";
    writeFile(text, "one line\n");
    const int job = server.submit("lq", text);
    ASSERT_GT(job, 0) << server.log();
    EXPECT_TRUE(server.waitForJob("lq", job, "aborted", 20)) << server.log();
}

// A text job of more stream than every buffer between the worker and the printer holds
// (about 6.8 MB), on a printer that takes a little and then nothing for a while, cancelled
// while the printer holds back: the printer gets the start of the job's stream, cut after a whole
// line and ejected.
TEST(AppServer, ACancelledTextJobEndsAfterAWholeLineAndEjectsItsPage) {
    AppServer server("text-cancel");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string text = server.folder() + "/long.txt";
    std::string many;
    for (int line = 0; line < 300000; ++line) many += "line " + std::to_string(line) + " of many\n";
    writeFile(text, many);
    const std::string expected = server.folder() + "/expected.prn";
    ASSERT_EQ(runPinprint("text '" + text + "' --profile lq-180 -o '" + expected + "'").exitCode,
              0);
    const std::string whole = readFile(expected);

    SocketPrinter printer(30000, std::chrono::milliseconds(2000));
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", printer.uri()));
    auto submitted = std::async(std::launch::async, [&] { return server.submit("lq", text); });
    ASSERT_TRUE(printer.waitUntilHolding()) << server.log();
    const CommandResult cancelled = server.app("cancel -d lq -j 1");
    ASSERT_EQ(cancelled.exitCode, 0) << cancelled.err;
    submitted.get();
    ASSERT_TRUE(server.waitForJob("lq", 1, "canceled")) << server.log();
    const std::vector<std::uint8_t> bytes = printer.finish();
    const std::string got(bytes.begin(), bytes.end());

    ASSERT_LT(got.size(), whole.size()) << "the job was cut short";
    ASSERT_TRUE(got.ends_with("\r\f")) << "a whole line, then the form feed";
    EXPECT_TRUE(whole.starts_with(got.substr(0, got.size() - 1)));
}

// A raster at a resolution the profile does not print is refused in one line, never
// printed at the wrong size.
TEST(AppServer, RasterAtAnotherResolutionAbortsTheJobSayingWhy) {
    AppServer server("resolution");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string device = server.folder() + "/lq.prn";
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(device)));
    const std::string page = server.folder() + "/label.pwg";
    writePwgRaster(page, "oe_address-label_3.5x1.125in", 360,
                   {1260, 405, [](std::uint32_t x, std::uint32_t y) { return x == y; }});
    server.submit("lq", page);
    ASSERT_TRUE(server.waitForJob("lq", 1, "aborted")) << server.log();
    EXPECT_NE(server.log().find("page 1: the raster is 360x360dpi, and profile lq-180 prints "
                                "180x180dpi"),
              std::string::npos)
        << server.log();
    EXPECT_EQ(readFile(device), "") << "nothing was printed";
}

// A sheet prints its whole passes; dots below the last of them are not lost silently.
TEST(AppServer, DotsBelowTheSheetsLastWholePassAreReported) {
    AppServer server("last-pass");
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(server.folder() + "/lq.prn")));
    // A label at 180 dpi is 202 rows: eight passes of 24 print, and rows 192 to 201 do not.
    const std::string page = server.folder() + "/label.pwg";
    writePwgRaster(
        page, "oe_address-label_3.5x1.125in", 180,
        {630, 202, [](std::uint32_t x, std::uint32_t y) { return y == 200 && x > 100; }});
    server.submit("lq", page, "ATTR keyword media oe_address-label_3.5x1.125in");
    ASSERT_TRUE(server.waitForJob("lq", 1, "completed")) << server.log();
    EXPECT_NE(server.log().find("page 1: rows 193 to 202 lie below the last whole pass and hold "
                                "dots; they are left out"),
              std::string::npos)
        << server.log();
}

TEST(AppServer, IdentifyPrinterRingsThePrintersBell) {
    AppServer server("identify");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string device = server.folder() + "/lq.prn";
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(device)));
    const CommandResult identified =
        server.ipptool("-t '" + server.printerUri("lq") + "' identify-printer.test");
    ASSERT_EQ(identified.exitCode, 0) << identified.out;
    EXPECT_EQ(readFile(device), "\x07");
}

TEST(AppServer, WebStatusPageAndStatusCommandAnswer) {
    AppServer server("web");
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(server.folder() + "/lq.prn")));
    EXPECT_NE(server.app("status").out.find("Running, idle"), std::string::npos);
    const std::string page = server.httpGet("/lq");
    EXPECT_NE(page.find("200 OK"), std::string::npos) << page.substr(0, 200);
    EXPECT_NE(page.find("Generic 24-pin, 180 x 180 dpi"), std::string::npos);
}

}  // namespace
}  // namespace testing_support

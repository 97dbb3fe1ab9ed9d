// A printer that holds new jobs: spooled documents wait, held, until the printer releases
// its jobs, and then print in the order sent; a PWG raster, which prints only as it is sent,
// is refused with a line saying why. Many rasters refused while another printer's jobs save
// the state again and again (every job's start and end is saved) leave the server answering.
#include <cups/cups.h>
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"

namespace testing_support {
namespace {

// Sends a printer operation over the server's domain socket, as the server's own user (an
// administrator there); the IPP status.
ipp_status_t printerOperation(const AppServer& server, ipp_op_t operation,
                              const std::string& printer) {
    http_t* http = httpConnect2((server.folder() + "/pinprint-app.sock").c_str(), 0, nullptr,
                                AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 30000, nullptr);
    if (!http) return IPP_STATUS_ERROR_SERVICE_UNAVAILABLE;
    ipp_t* request = ippNewRequest(operation);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 server.printerUri(printer).c_str());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 cupsUser());
    ippDelete(cupsDoRequest(http, request, ("/ipp/print/" + printer).c_str()));
    httpClose(http);
    return cupsLastError();
}

TEST(AppHoldNewJobs, SpooledJobsAreHeldAndARasterIsRefusedWhileTheStateIsSaved) {
    AppServer server("hold-new");
    ASSERT_TRUE(server.started()) << server.log();
    for (const char* name : {"held", "busy"}) {
        const std::string device = server.folder() + "/" + name + ".prn";
        writeFile(device, "");
        ASSERT_TRUE(server.addPrinter(name, "lq-180", "file://" + device));
    }
    ASSERT_EQ(printerOperation(server, IPP_OP_HOLD_NEW_JOBS, "held"), IPP_STATUS_OK);

    // Three documents, held in the order sent.
    const std::vector<std::string> notes = {"first held note", "second held note",
                                            "third held note"};
    std::vector<int> held;
    for (const std::string& note : notes) {
        const std::string file = server.folder() + "/" + std::to_string(held.size()) + ".txt";
        writeFile(file, note + "\n");
        held.push_back(server.submit("held", file));
        ASSERT_GT(held.back(), 0) << server.log();
        ASSERT_TRUE(server.waitForJob("held", held.back(), "pending-held")) << server.log();
    }
    const std::string text = server.folder() + "/note.txt";
    writeFile(text, "printed at once\n");

    const std::string page = server.folder() + "/page.pwg";
    writePwgRaster(page, "oe_address-label_3.5x1.125in", 180,
                   {630, 202, [](std::uint32_t x, std::uint32_t y) { return x == y; }});
    const std::string refusedTest = server.folder() + "/refused.test";
    writeFile(refusedTest,
              "{\n OPERATION Print-Job\n GROUP operation-attributes-tag\n"
              " ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n ATTR name requesting-user-name $user\n"
              " ATTR mimeMediaType document-format image/pwg-raster\n FILE $filename\n"
              " STATUS server-error-not-accepting-jobs\n"
              " EXPECT status-message WITH-VALUE \"/^the printer holds new jobs, and a PWG or "
              "Apple raster prints as it is sent/\"\n}\n");

    // The other printer's jobs save the state at each start and end, while rasters for the
    // held printer are refused from four clients.
    // A server stuck on its locks answers nothing: each client then stops at once.
    constexpr int kRounds = 12;
    auto saving = std::async(std::launch::async, [&] {
        int printed = 0;
        while (printed < 3 * kRounds && server.submit("busy", text) > 0) ++printed;
        return printed;
    });
    std::vector<std::future<int>> clients;
    for (int c = 0; c < 4; ++c) {
        clients.push_back(std::async(std::launch::async, [&] {
            const std::string refuse = "-T 10 -t -f " + quoted(page) + " " +
                                       quoted(server.printerUri("held")) + " " +
                                       quoted(refusedTest);
            int refused = 0;
            while (refused < kRounds && server.ipptool(refuse).exitCode == 0) ++refused;
            return refused;
        }));
    }
    for (auto& client : clients) EXPECT_EQ(client.get(), kRounds) << server.log();
    EXPECT_EQ(saving.get(), 3 * kRounds) << server.log();

    // The spooled jobs still wait, and print once the printer releases them, oldest first.
    EXPECT_TRUE(server.waitForJob("held", held.back(), "pending-held", 5)) << server.log();
    ASSERT_EQ(printerOperation(server, IPP_OP_RELEASE_HELD_NEW_JOBS, "held"), IPP_STATUS_OK);
    for (const int job : held) EXPECT_TRUE(server.waitForJob("held", job, "completed"));
    const std::string printed = readFile(server.folder() + "/held.prn");
    std::size_t at = 0;
    for (const std::string& note : notes) {
        at = printed.find(note, at);
        EXPECT_NE(at, std::string::npos) << note << " is missing or out of order";
    }
}

}  // namespace
}  // namespace testing_support

// The printer application under load: many clients sending at once to a few printers, each
// job printed exactly once and exactly as the same job prints alone, and the server still
// answering when they are done.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_server.hpp"
#include "tests/app/raster_files.hpp"

namespace testing_support {
namespace {

constexpr int kPrinters = 4;
constexpr int kClients = 16;
constexpr int kJobsPerClient = 6;

struct Document {
    std::string path;
    std::string format;
};

std::string printerName(int printer) {
    return "p" + std::to_string(printer);
}

// An ipptool Print-Job of `document` named `name`, as a test file; PAPPL names a folder
// device's output after the job.
std::string printJobTest(const std::string& folder, const std::string& name,
                         const Document& document) {
    const std::string test = folder + "/" + name + ".test";
    writeFile(test,
              "{\n OPERATION Print-Job\n GROUP operation-attributes-tag\n"
              " ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n"
              " ATTR name requesting-user-name $user\n"
              " ATTR name job-name " +
                  name + "\n ATTR mimeMediaType document-format " + document.format + "\n FILE " +
                  document.path + "\n STATUS successful-ok\n EXPECT job-id OF-TYPE integer\n}\n");
    return test;
}

int sendJob(const AppServer& server, int printer, const std::string& test) {
    const CommandResult result = server.ipptool(
        "-tv -T 10 '" + server.printerUri(printerName(printer)) + "' '" + test + "'");
    std::smatch match;
    static const std::regex kJobId(R"(job-id \(integer\) = (\d+))");
    if (result.exitCode != 0 || !std::regex_search(result.out, match, kJobId)) return 0;
    return std::stoi(match[1]);
}

// Whether any of `printers` has a job waiting or printing; true too when the server does not
// answer within 5 s, so that a server that stopped answering fails the test in bounded time.
bool anyActive(const AppServer& server, const std::vector<int>& printers) {
    const std::string test = server.folder() + "/not-completed.test";
    writeFile(test,
              "{\n OPERATION Get-Jobs\n GROUP operation-attributes-tag\n"
              " ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n"
              " ATTR keyword which-jobs not-completed\n"
              " ATTR keyword requested-attributes job-id\n"
              " STATUS successful-ok\n}\n");
    for (int printer : printers) {
        const CommandResult jobs = server.ipptool(
            "-tv -T 5 '" + server.printerUri(printerName(printer)) + "' '" + test + "'");
        if (jobs.exitCode != 0 || jobs.out.find("job-id (integer)") != std::string::npos)
            return true;
    }
    return false;
}

// Waits, within `limit`, until none of `printers` has a job waiting or printing.
bool waitUntilDrained(const AppServer& server, const std::vector<int>& printers,
                      std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (!anyActive(server, printers)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Four printers (two of each pin count, each with a folder of its own), sixteen clients,
// text, PWG raster, PNG and JPEG jobs: every job prints once, byte for byte as it printed
// alone on a quiet server, none aborted, and the server still answers.
TEST(AppLoad, SixteenClientsAtOnceGetEveryJobPrintedOnceAsItPrintsAlone) {
    AppServer server("load");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string folder = server.folder();
    const char* const kProfiles[kPrinters] = {"lq-180", "fx-120", "lq-180", "fx-120"};
    for (int printer = 0; printer < kPrinters; ++printer) {
        const std::string out = folder + "/out-" + printerName(printer);
        std::filesystem::create_directory(out);
        ASSERT_TRUE(
            server.addPrinter(printerName(printer), kProfiles[printer], "file://" + out + "/"))
            << server.log();
    }

    // Each printer's documents; the PWG page at the printer's resolution.
    const std::string text = folder + "/letter.txt";
    writeFile(text, "Dear reader,\n\nmany clients, one printer at a time.\n");
    const Bitmap dots{400, 150, [](std::uint32_t x, std::uint32_t y) { return (x + y) % 7 == 0; }};
    const std::string raster24 = folder + "/page-180.pwg", raster9 = folder + "/page-120.pwg";
    writePwgRaster(raster24, "oe_address-label_3.5x1.125in", 180, dots);
    writePwgRaster(raster9, "oe_address-label_3.5x1.125in", 120, dots, 1, 72);
    const std::string inputs = std::string(PINPRINT_SOURCE_DIR) + "/tests/inputs/print_job/";
    std::vector<std::vector<Document>> documentsOf(kPrinters);
    for (int printer = 0; printer < kPrinters; ++printer) {
        documentsOf[printer] = {{text, "text/plain"},
                                {printer % 2 ? raster9 : raster24, "image/pwg-raster"},
                                {inputs + "interlaced-rgb.png", "image/png"},
                                {inputs + "progressive.jpg", "image/jpeg"}};
    }
    const std::size_t kDocuments = 4;

    // What each document prints as alone, on each printer, one job at a time.
    std::map<std::pair<int, std::size_t>, std::string> alone;
    int sent = 0;
    for (int printer = 0; printer < kPrinters; ++printer) {
        for (std::size_t d = 0; d < kDocuments; ++d) {
            const std::string name = "alone-" + std::to_string(printer) + "-" + std::to_string(d);
            const int job =
                sendJob(server, printer, printJobTest(folder, name, documentsOf[printer][d]));
            ASSERT_GT(job, 0) << server.log();
            ++sent;
            ASSERT_TRUE(waitUntilDrained(server, {printer}, std::chrono::seconds(10)))
                << name << "\n"
                << server.log();
            alone[{printer, d}] =
                readFile(folder + "/out-" + printerName(printer) + "/" + name + ".prn");
            ASSERT_FALSE((alone[{printer, d}].empty())) << name;
        }
    }

    struct Planned {
        int printer;
        std::size_t document;
        std::string name, test;
    };
    std::vector<std::vector<Planned>> plans(kClients);
    for (int client = 0; client < kClients; ++client) {
        for (int k = 0; k < kJobsPerClient; ++k) {
            Planned job;
            job.printer = (client + k) % kPrinters;
            job.document = static_cast<std::size_t>(client * 3 + k) % kDocuments;
            job.name = "c" + std::to_string(client) + "-" + std::to_string(k);
            job.test = printJobTest(folder, job.name, documentsOf[job.printer][job.document]);
            plans[client].push_back(job);
        }
    }
    // Bounded however the server fares: each request within 10 s, none sent after 20 s.
    const auto sendUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::atomic<int> refused{0};
    std::vector<std::thread> clients;
    for (int client = 0; client < kClients; ++client) {
        clients.emplace_back([&, client] {
            for (const Planned& job : plans[client]) {
                if (std::chrono::steady_clock::now() > sendUntil ||
                    sendJob(server, job.printer, job.test) <= 0) {
                    ++refused;
                }
            }
        });
    }
    for (std::thread& client : clients) client.join();
    EXPECT_EQ(refused.load(), 0) << server.log();
    ASSERT_TRUE(waitUntilDrained(server, {0, 1, 2, 3}, std::chrono::seconds(20))) << server.log();
    sent += kClients * kJobsPerClient;

    for (const auto& plan : plans) {
        for (const Planned& job : plan) {
            const std::string got =
                readFile(folder + "/out-" + printerName(job.printer) + "/" + job.name + ".prn");
            EXPECT_TRUE((got == alone[{job.printer, job.document}]))
                << job.name << " on " << printerName(job.printer) << ": " << got.size()
                << " bytes, alone " << alone[{job.printer, job.document}].size();
        }
    }
    const std::string log = server.log();
    EXPECT_EQ(occurrences(log, "Starting print job."), static_cast<std::size_t>(sent));
    EXPECT_EQ(server
                  .ipptool("-t -T 5 '" + server.printerUri(printerName(0)) +
                           "' get-printer-attributes.test")
                  .exitCode,
              0)
        << "the server still answers";

    // The state saved meanwhile, off the main loop, counts every job made.
    std::vector<int> made(kPrinters, static_cast<int>(kDocuments));
    for (const auto& plan : plans)
        for (const Planned& job : plan) ++made[job.printer];
    const auto savedBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool saved = false;
    while (!saved && std::chrono::steady_clock::now() < savedBy) {
        const std::string state = readFile(folder + "/state");
        saved = true;
        for (int printer = 0; printer < kPrinters; ++printer) {
            const std::string section = "name=\"" + printerName(printer) + "\"";
            const std::size_t at = state.find(section);
            const std::string printerState =
                at == std::string::npos ? "" : state.substr(at, state.find("</Printer>", at) - at);
            saved = saved && printerState.find("NextJobId " + std::to_string(made[printer] + 1) +
                                               "\n") != std::string::npos;
        }
        if (!saved) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(saved) << readFile(folder + "/state");
}

}  // namespace
}  // namespace testing_support

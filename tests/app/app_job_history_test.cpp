// A printer keeps its last 100 finished jobs once they are a minute old, also while new jobs
// keep coming (PAPPL's own cleaning stops at the first recent job). Waits over a minute.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/app/app_server.hpp"

namespace testing_support {
namespace {

int finishedJobs(const AppServer& server, const std::string& test) {
    const CommandResult listed =
        server.ipptool("-tv " + quoted(server.printerUri("lq")) + " " + quoted(test));
    const std::string& out = listed.out;
    int count = 0;
    for (std::size_t at = 0; (at = out.find("job-id (integer)", at)) != std::string::npos; ++at) {
        ++count;
    }
    return count;
}

TEST(AppJobHistory, ThePrinterKeepsItsLast100FinishedJobsWhileJobsKeepComing) {
    AppServer server("history");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string device = server.folder() + "/lq.prn";
    writeFile(device, "");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + device));
    const std::string text = server.folder() + "/note.txt";
    writeFile(text, "one of many\n");
    const std::string test = server.folder() + "/finished.test";
    writeFile(test,
              "{\n OPERATION Get-Jobs\n GROUP operation-attributes-tag\n"
              " ATTR charset attributes-charset utf-8\n"
              " ATTR naturalLanguage attributes-natural-language en\n"
              " ATTR uri printer-uri $uri\n ATTR keyword which-jobs completed\n"
              " ATTR keyword requested-attributes job-id\n STATUS successful-ok\n}\n");

    constexpr int kJobs = 102;
    int last = 0;
    for (int i = 0; i < kJobs; ++i) ASSERT_GT(last = server.submit("lq", text), 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", last, "completed")) << server.log();
    ASSERT_EQ(finishedJobs(server, test), kJobs);

    // Once they are a minute old, a new job ends: the history is trimmed to the last 100,
    // the new job among them.
    std::this_thread::sleep_for(std::chrono::seconds(62));
    const int next = server.submit("lq", text);
    ASSERT_GT(next, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", next, "completed")) << server.log();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (finishedJobs(server, test) != 100 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_EQ(finishedJobs(server, test), 100);
}

}  // namespace
}  // namespace testing_support

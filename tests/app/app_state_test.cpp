// What the printer application keeps across a restart beyond PAPPL's own state: a paused
// printer stays paused, and one resumed stays resumed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/app/app_server.hpp"

namespace testing_support {
namespace {

TEST(AppState, APausedPrinterIsStillPausedAfterARestart) {
    AppServer server("paused");
    ASSERT_TRUE(server.started()) << server.log();
    writeFile(server.folder() + "/lq.prn", "");
    writeFile(server.folder() + "/fx.prn", "");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + server.folder() + "/lq.prn"));
    ASSERT_TRUE(server.addPrinter("fx", "fx-120", "file://" + server.folder() + "/fx.prn"));
    ASSERT_EQ(server.app("pause -d lq").exitCode, 0);

    for (const bool paused : {true, false}) {
        // Saved off the main loop within moments of the change.
        const auto savedBy = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while ((readFile(server.folder() + "/state.paused") == "lq\n") != paused &&
               std::chrono::steady_clock::now() < savedBy) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ASSERT_TRUE(server.stop(std::chrono::seconds(20))) << server.log();
        ASSERT_TRUE(server.start()) << server.log();
        EXPECT_EQ(server.app("status -d lq").out.find("stopped") != std::string::npos, paused)
            << server.app("status -d lq").out;
        EXPECT_NE(server.app("status -d fx").out.find("idle"), std::string::npos);
        if (paused) {
            ASSERT_EQ(server.app("resume -d lq").exitCode, 0);
        }
    }
}

}  // namespace
}  // namespace testing_support

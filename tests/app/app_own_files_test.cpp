// The files a server keeps of its own: its state and spool in the folder that SNAP_COMMON
// gives it, a file device made when its printer is added, and the printers of a device that
// one start refuses kept in the state for the next start that allows it.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/app/app_server.hpp"

namespace testing_support {
namespace {

constexpr auto kStopLimit = std::chrono::seconds(20);

TEST(AppOwnFiles, SnapCommonHoldsTheStateAndTheSpoolUnlessTheyAreNamed) {
    AppServer server("snap-common", {}, /*namedPaths=*/false);
    ASSERT_TRUE(server.started()) << server.log();
    const std::string folder = server.folder();  // also the server's HOME
    writeFile(folder + "/lq.prn", "");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "file://" + folder + "/lq.prn"));
    ASSERT_TRUE(server.stop(kStopLimit)) << server.log();

    EXPECT_NE(readFile(folder + "/pinprint-app.state").find("name=\"lq\""), std::string::npos);
    struct stat spool {};
    ASSERT_EQ(::stat((folder + "/pinprint-app.d").c_str(), &spool), 0);
    EXPECT_TRUE(S_ISDIR(spool.st_mode));
    EXPECT_EQ(spool.st_mode & 0777, 0700u);
    EXPECT_FALSE(std::filesystem::exists(folder + "/.config/pinprint-app.state"));
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_EQ(server.app("printers").out, "lq\n");
}

TEST(AppOwnFiles, AFileDeviceThatDoesNotExistYetIsMadeTheServersOwn) {
    AppServer server("new-file-device");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string folder = server.folder();
    const CommandResult added =
        server.app("add lq --profile lq-180 --device-uri 'file://" + folder + "/lq.prn'");
    ASSERT_EQ(added.exitCode, 0) << added.err;
    struct stat made {};
    ASSERT_EQ(::stat((folder + "/lq.prn").c_str(), &made), 0);
    EXPECT_TRUE(S_ISREG(made.st_mode));
    EXPECT_EQ(made.st_mode & 0777, 0600u);
    EXPECT_EQ(made.st_size, 0);
    writeFile(folder + "/note.txt", "into the new file\n");
    const int job = server.submit("lq", folder + "/note.txt");
    ASSERT_GT(job, 0);
    ASSERT_TRUE(server.waitForJob("lq", job, "completed")) << server.log();
    EXPECT_NE(readFile(folder + "/lq.prn").find("into the new file"), std::string::npos);

    // What is not made: a missing folder (named as such), nor a folder named by its slash.
    struct Case {
        std::string uri;
        std::string made;
        const char* why;
    };
    const Case refused[] = {
        {"file://" + folder + "/missing/lq.prn", folder + "/missing",
         "/missing: No such file or directory"},
        {"file://" + folder + "/jobs/", folder + "/jobs", "Unsupported"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.uri);
        const CommandResult result =
            server.app("add p --profile lq-180 --device-uri '" + c.uri + "'");
        EXPECT_NE(result.exitCode, 0);
        EXPECT_NE(result.err.find(c.why), std::string::npos) << result.err;
        EXPECT_FALSE(std::filesystem::exists(c.made));
    }
}

// Printers of a device that a start refuses are not served, stay in the state with their
// jobs, and come back at the next start that allows the device; a new printer that takes
// such a printer's name replaces it.
TEST(AppOwnFiles, APrinterOfARefusedDeviceIsKeptForTheNextStartThatAllowsIt) {
    const std::string base = scratchDirectory("app-kept");
    const std::string state = base + "/state", devices = base + "/devices";
    std::filesystem::create_directory(devices);
    ::chmod(devices.c_str(), 0700);
    const std::string withFolder = "file-device-folder=" + devices;
    {
        AppServer first("kept-first", {"state-file=" + state, withFolder});
        ASSERT_TRUE(first.started()) << first.log();
        for (const char* name : {"lqf2", "lqf3"}) {
            ASSERT_TRUE(
                first.addPrinter(name, "lq-180", "file://" + devices + "/" + name + ".prn"));
        }
        writeFile(first.folder() + "/note.txt", "first\n");
        const int job = first.submit("lqf2", first.folder() + "/note.txt");
        ASSERT_EQ(job, 1);
        ASSERT_TRUE(first.waitForJob("lqf2", job, "completed")) << first.log();
        ASSERT_TRUE(first.stop(kStopLimit)) << first.log();
    }
    {
        AppServer second("kept-second", {"state-file=" + state, "file-device-folder="});
        ASSERT_TRUE(second.started()) << second.log();
        EXPECT_EQ(second.app("printers").out, "");
        const std::string log = second.log();
        EXPECT_NE(log.find("Printer 'lqf2' is not served: file devices are off"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("no longer supported"), std::string::npos) << log;
        ASSERT_TRUE(second.addPrinter("lqf3", "fx-120", "socket://127.0.0.1:9"));
        ASSERT_TRUE(second.stop(kStopLimit)) << second.log();
        EXPECT_NE(second.log().find("'lqf3' that was not served gives way"), std::string::npos)
            << second.log();
    }
    EXPECT_NE(readFile(state).find("lqf2.prn"), std::string::npos);
    EXPECT_EQ(readFile(state).find("lqf3.prn"), std::string::npos) << readFile(state);
    AppServer third("kept-third", {"state-file=" + state, withFolder});
    ASSERT_TRUE(third.started()) << third.log();
    EXPECT_EQ(third.app("printers").out, "lqf2\nlqf3\n");
    EXPECT_EQ(third.log().find("Dropping"), std::string::npos) << third.log();
    EXPECT_EQ(third.log().find("dropping"), std::string::npos) << third.log();
    // The kept printer's job history and job numbers came back with it.
    EXPECT_EQ(third.jobAttribute("lqf2", 1, "job-state"), "completed");
    writeFile(third.folder() + "/note.txt", "third\n");
    EXPECT_EQ(third.submit("lqf2", third.folder() + "/note.txt"), 2);
}

// A state file cut short in a printer's lines loads as PAPPL loads it.
TEST(AppOwnFiles, APrinterCutShortAtTheEndOfTheStateIsStillServed) {
    AppServer server("cut-short");
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "socket://127.0.0.1:9"));
    ASSERT_TRUE(server.stop(kStopLimit)) << server.log();
    const std::string state = readFile(server.folder() + "/state");
    ASSERT_EQ(state.substr(state.size() - 11), "</Printer>\n");
    writeFile(server.folder() + "/state", state.substr(0, state.size() - 11));
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_EQ(server.app("printers").out, "lq\n");
}

}  // namespace
}  // namespace testing_support

// The printer application's server from start to shutdown and back: printers and job
// numbers outlive a restart, shutdown ends the server at once and takes its socket with it,
// a second server does not take the first one's socket, and printers added while the
// server runs can be deleted.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/dnssd_presence.hpp"
#include "tests/app/app_server.hpp"

namespace testing_support {
namespace {

std::string touch(const std::string& path) {
    writeFile(path, "");
    return "file://" + path;
}

TEST(AppLifecycle, ARestartKeepsPrintersAndJobNumbersAndShutdownIsPrompt) {
    AppServer server("restart");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string socket = server.folder() + "/pinprint-app.sock";
    ASSERT_TRUE(std::filesystem::exists(socket));
    const std::string text = server.folder() + "/note.txt";
    writeFile(text, "A short note.\n");
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(server.folder() + "/lq.prn")));
    ASSERT_EQ(server.submit("lq", text), 1);
    ASSERT_TRUE(server.waitForJob("lq", 1, "completed")) << server.log();

    // A second server on the same socket is refused, the first one keeps serving.
    const CommandResult second = server.app("server -o server-port=0 -o log-file=-");
    EXPECT_EQ(second.exitCode, 1);
    EXPECT_NE(second.err.find("a server already runs on " + socket), std::string::npos)
        << second.err;
    EXPECT_EQ(server.app("printers").out, "lq\n");

    ASSERT_TRUE(server.stop(std::chrono::milliseconds(2000))) << "shutdown took over 2 s";
    EXPECT_EQ(server.log().find("the unfinished jobs are kept"), std::string::npos)
        << "without jobs PAPPL ends by itself";
    EXPECT_FALSE(std::filesystem::exists(socket)) << "the socket is removed";
    EXPECT_TRUE(std::filesystem::is_empty(server.folder() + "/spool")) << "no job file is left";

    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_EQ(server.app("printers").out, "lq\n");
    EXPECT_EQ(server.submit("lq", text), 2) << "job numbers go on";
    EXPECT_TRUE(server.waitForJob("lq", 2, "completed")) << server.log();
}

TEST(AppLifecycle, APrinterAddedWhileTheServerRunsCanBeDeleted) {
    AppServer server("delete");
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("one", "lq-180", touch(server.folder() + "/one.prn")));
    ASSERT_TRUE(server.addPrinter("two", "fx-120", touch(server.folder() + "/two.prn")));
    const CommandResult deleted = server.app("delete -d one");
    EXPECT_EQ(deleted.exitCode, 0) << deleted.err;
    EXPECT_EQ(server.app("printers").out, "two\n");
}

// A machine without avahi-daemon: the server says so in one line, and the devices sub-command
// lists the other kinds of device instead of stopping on avahi's assertion.
TEST(AppLifecycle, WithoutAvahiTheServerSaysSoOnceAndDevicesStillLists) {
    if (app::dnssdDaemonRunning()) GTEST_SKIP() << "avahi-daemon runs here";
    AppServer server("no-avahi");
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", touch(server.folder() + "/lq.prn")));
    const CommandResult devices = server.app("devices");
    EXPECT_EQ(devices.exitCode, 0) << devices.err;
    EXPECT_EQ(devices.err, "pinprint-app: DNS-SD is off: avahi-daemon is not running\n");
    const std::string log = server.log();
    const std::string line = "DNS-SD is off: avahi-daemon is not running";
    const std::size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << "said once";
    // The one line: no error of PAPPL's beside it, at start or for the printer's
    // announcement.
    EXPECT_EQ(log.find("DNS-SD", log.find("DNS-SD") + 1), std::string::npos) << log;
}

}  // namespace
}  // namespace testing_support

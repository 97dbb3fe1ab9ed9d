// Stopping the printer application while its jobs wait for their printers: a shutdown
// request or SIGTERM ends the server within a few seconds whatever the jobs are doing, and
// the jobs that had not ended print after the restart, each from its start, in the order
// they came.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/app_server.hpp"
#include "tests/support/loopback_server.hpp"

namespace testing_support {
namespace {

using std::chrono::steady_clock;

constexpr auto kPrompt = std::chrono::seconds(5);

// A network printer on loopback that does not print at first, in one of two ways, and
// from startTaking() on reads every connection to its end.
class LoopbackPrinter {
  public:
    enum class Start {
        neverAccepts,  // its queue of connections is full: a connection waits for ever
        takesNothing,  // it accepts the first connection and never reads it
    };

    explicit LoopbackPrinter(Start start) : start_(start) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int window = 4096;
        ::setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        if (start == Start::neverAccepts) {
            // Connections of our own fill the queue; the system then ignores the next.
            for (int i = 0; i < 2; ++i) {
                const int filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
                ::connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address);
                fillers_.push_back(filler);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        thread_ = std::thread([this] { serve(); });
    }
    ~LoopbackPrinter() {
        stop_ = true;
        thread_.join();
        for (int fd : fillers_) ::close(fd);
        for (int fd : held_) ::close(fd);
        ::close(listener_);
    }
    std::string uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
    // True once the printer application's connection is in: accepted and held, or waiting.
    bool waitUntilHolding() const {
        const auto deadline = steady_clock::now() + std::chrono::seconds(30);
        while (!holding_ && steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return holding_;
    }
    void startTaking() {
        // Our own connections in the queue end, so that reading them ends.
        for (int fd : fillers_) ::close(fd);
        fillers_.clear();
        taking_ = true;
    }
    // Waits (bounded) until `size` bytes came in; what came.
    std::string taken(std::size_t size) {
        const auto deadline = steady_clock::now() + std::chrono::seconds(60);
        while (steady_clock::now() < deadline) {
            {
                std::lock_guard hold(lock_);
                if (taken_.size() >= size) break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::lock_guard hold(lock_);
        return taken_;
    }

  private:
    void serve() {
        while (!stop_) {
            if (start_ == Start::neverAccepts && !taking_) {
                // A waiting connection shows as a third one in the queue only to the
                // kernel; give the application time to make it.
                holding_ = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            if (!taking_) {
                held_.push_back(connection);
                holding_ = true;
                continue;
            }
            char buffer[65536];
            for (;;) {
                pollfd in{connection, POLLIN, 0};
                if (stop_) break;
                if (::poll(&in, 1, 50) <= 0) continue;
                const ssize_t got = ::recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                std::lock_guard hold(lock_);
                taken_.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(connection);
        }
    }

    Start start_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false}, taking_{false}, holding_{false};
    std::vector<int> fillers_, held_;
    std::mutex lock_;
    std::string taken_;
    std::thread thread_;
};

std::string printedText(const std::string& folder, const std::string& file) {
    const std::string out = folder + "/" + file + ".expected";
    EXPECT_EQ(
        runPinprint("text " + quoted(folder + "/" + file) + " --profile lq-180 -o " + quoted(out))
            .exitCode,
        0);
    return readFile(out);
}

TEST(AppStop, JobsWaitingForTheirPrinterNeitherHoldTheServerNorAreLost) {
    struct Case {
        const char* name;
        LoopbackPrinter::Start start;
        bool sigterm;  // else the shutdown sub-command
    };
    for (const Case& c : {Case{"never-accepts", LoopbackPrinter::Start::neverAccepts, false},
                          Case{"takes-nothing", LoopbackPrinter::Start::takesNothing, true}}) {
        SCOPED_TRACE(c.name);
        AppServer server(std::string("stop-") + c.name);
        ASSERT_TRUE(server.started()) << server.log();
        LoopbackPrinter printer(c.start);
        ASSERT_TRUE(server.addPrinter("lq", "lq-180", printer.uri()));
        // The first job is longer than every buffer on the way to a printer that reads
        // nothing, so that it is under way when the server stops.
        std::string listing;
        for (int line = 0; listing.size() < 600000; ++line) {
            listing += "Line " + std::to_string(line) + " of the first job.\n";
        }
        writeFile(server.folder() + "/first.txt", listing);
        writeFile(server.folder() + "/second.txt", "The second job.\n");
        // Both are queued before the first starts: PAPPL holds the printer's lock while it
        // connects, which a job submitted meanwhile waits for.
        ASSERT_EQ(server.app("pause -d lq").exitCode, 0);
        ASSERT_EQ(server.submit("lq", server.folder() + "/first.txt"), 1) << server.log();
        ASSERT_EQ(server.submit("lq", server.folder() + "/second.txt"), 2) << server.log();
        ASSERT_EQ(server.app("resume -d lq").exitCode, 0);
        ASSERT_TRUE(server.waitForJob("lq", 1, "processing")) << server.log();
        ASSERT_TRUE(printer.waitUntilHolding());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));

        const auto asked = steady_clock::now();
        if (c.sigterm) {
            ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
            ASSERT_TRUE(reapWithin(server.pid(), kPrompt)) << server.log();
        } else {
            ASSERT_TRUE(server.stop(kPrompt)) << server.log();
        }
        EXPECT_LT(steady_clock::now() - asked, kPrompt);
        EXPECT_FALSE(std::filesystem::exists(server.folder() + "/pinprint-app.sock"));

        // The printer answers now: both jobs print, each once and whole, the first first.
        printer.startTaking();
        ASSERT_TRUE(server.start()) << server.log();
        const std::string expected =
            printedText(server.folder(), "first.txt") + printedText(server.folder(), "second.txt");
        ASSERT_TRUE(server.waitForJob("lq", 2, "completed")) << server.log();
        EXPECT_TRUE(server.waitForJob("lq", 1, "completed", 1)) << server.log();
        EXPECT_TRUE(printer.taken(expected.size()) == expected);
    }
}

// A USB printer that is not plugged in: PAPPL tries again every few seconds for as long as
// the job waits, and the job is kept.
TEST(AppStop, AJobWaitingForAUsbPrinterThatIsNotThereIsKept) {
    AppServer server("stop-usb");
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "usb://EPSON/LQ-590"));
    writeFile(server.folder() + "/note.txt", "A short note.\n");
    ASSERT_EQ(server.submit("lq", server.folder() + "/note.txt"), 1) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", 1, "processing")) << server.log();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const auto asked = steady_clock::now();
        ASSERT_TRUE(server.stop(kPrompt)) << server.log();
        EXPECT_LT(steady_clock::now() - asked, kPrompt);
        ASSERT_TRUE(server.start()) << server.log();
        // Waiting for its printer again, not paused.
        EXPECT_TRUE(server.waitForJob("lq", 1, "processing")) << server.log();
        EXPECT_EQ(readFile(server.folder() + "/state.paused"), "");
    }
}

}  // namespace
}  // namespace testing_support

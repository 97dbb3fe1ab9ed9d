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

// A network printer on loopback that does not print at first, or prints slowly, and from
// startTaking() on reads every connection to its end at once.
class LoopbackPrinter {
  public:
    enum class Start {
        neverAccepts,  // its queue of connections is full: a connection waits for ever
        takesNothing,  // it accepts the first connection and never reads it
        readsSlowly,   // it reads 80 kB a second: what the buffers hold takes a second
    };

    explicit LoopbackPrinter(Start start) : start_(start) {
        listener_ = listenOnLoopbackWithSmallWindow(0, &port_);
        if (start == Start::neverAccepts) {
            // Connections of our own fill the queue; the system then ignores the next.
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            address.sin_port = htons(static_cast<std::uint16_t>(port_));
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
    // True once the printer application's connection is in: accepted, or waiting.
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
            if (!taking_ && start_ == Start::takesNothing) {
                held_.push_back(connection);
                holding_ = true;
                continue;
            }
            holding_ = true;
            char buffer[65536];
            for (;;) {
                pollfd in{connection, POLLIN, 0};
                if (stop_) break;
                if (::poll(&in, 1, 50) <= 0) continue;
                const bool slow = !taking_;
                const ssize_t got = ::recv(connection, buffer, slow ? 4096 : sizeof buffer, 0);
                if (got <= 0) break;
                {
                    std::lock_guard hold(lock_);
                    taken_.append(buffer, static_cast<std::size_t>(got));
                }
                if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(50));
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

TEST(AppStop, JobsUnderWayNeitherHoldTheServerNorAreLost) {
    enum class Stop { shutdown, sigterm, sigkill };
    struct Case {
        const char* name;
        LoopbackPrinter::Start start;
        Stop stop;
        bool queuedFirst;  // both jobs queued on the paused printer, which then resumes
    };
    using Start = LoopbackPrinter::Start;
    for (const Case& c : {// Stopped while PAPPL waits for the connection.
                          Case{"never-accepts", Start::neverAccepts, Stop::shutdown, true},
                          Case{"takes-nothing", Start::takesNothing, Stop::sigterm, false},
                          Case{"reads-slowly", Start::readsSlowly, Stop::shutdown, false},
                          // Killed, the server leaves the job saved as printing.
                          Case{"killed", Start::neverAccepts, Stop::sigkill, false}}) {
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
        if (c.queuedFirst) {
            ASSERT_EQ(server.app("pause -d lq").exitCode, 0);
        }
        ASSERT_EQ(server.submit("lq", server.folder() + "/first.txt"), 1) << server.log();
        // PAPPL holds the printer's lock while it connects, and a job submitted meanwhile
        // waits for it: a printer that does not answer is given up after 5 s.
        const auto submitted = steady_clock::now();
        ASSERT_EQ(server.submit("lq", server.folder() + "/second.txt"), 2) << server.log();
        EXPECT_LT(steady_clock::now() - submitted, std::chrono::seconds(8));
        if (c.queuedFirst) {
            ASSERT_EQ(server.app("resume -d lq").exitCode, 0);
        }
        ASSERT_TRUE(server.waitForJob("lq", 1, "processing")) << server.log();
        ASSERT_TRUE(printer.waitUntilHolding());
        std::this_thread::sleep_for(std::chrono::milliseconds(c.queuedFirst ? 200 : 500));

        if (c.stop == Stop::sigkill) {
            // Killed, the server has only what it saved: both jobs, within a second or so.
            const auto deadline = steady_clock::now() + std::chrono::seconds(10);
            while (readFile(server.folder() + "/state").find("id=\"2\"") == std::string::npos &&
                   steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        const auto asked = steady_clock::now();
        if (c.stop == Stop::shutdown) {
            ASSERT_TRUE(server.stop(kPrompt)) << server.log();
        } else {
            ASSERT_EQ(::kill(server.pid(), c.stop == Stop::sigterm ? SIGTERM : SIGKILL), 0);
            ASSERT_TRUE(reapWithin(server.pid(), kPrompt)) << server.log();
        }
        EXPECT_LT(steady_clock::now() - asked, kPrompt);
        if (c.stop != Stop::sigkill) {
            EXPECT_FALSE(std::filesystem::exists(server.folder() + "/pinprint-app.sock"));
        }

        // The printer answers now: both jobs print, each whole from its start, the first
        // first. A printer that printed some of the first had its page ended.
        const std::string before = printer.taken(0);
        printer.startTaking();
        ASSERT_TRUE(server.start()) << server.log();
        const std::string expected =
            printedText(server.folder(), "first.txt") + printedText(server.folder(), "second.txt");
        ASSERT_TRUE(server.waitForJob("lq", 2, "completed")) << server.log();
        EXPECT_TRUE(server.waitForJob("lq", 1, "completed", 1)) << server.log();
        const std::string taken = printer.taken(before.size() + expected.size());
        EXPECT_TRUE(taken.substr(0, before.size()) == before);
        EXPECT_TRUE(taken.substr(before.size()) == expected);
        if (c.start == Start::readsSlowly) {
            EXPECT_GT(before.size(), 0u);
            EXPECT_TRUE(before.ends_with("\f")) << "the page under way was ended";
            // The first job's stream up to a line's end, then the form feed.
            EXPECT_TRUE(expected.starts_with(before.substr(0, before.size() - 1)))
                << before.substr(before.size() - std::min<std::size_t>(before.size(), 60));
        } else {
            EXPECT_EQ(before, "");
        }
    }
}

// A USB printer that is not plugged in: PAPPL tries again every few seconds for as long as
// the job waits, and the job is kept, also when SIGTERM comes as the server starts, before
// its loop runs.
TEST(AppStop, AJobWaitingForAUsbPrinterThatIsNotThereIsKept) {
    AppServer server("stop-usb");
    ASSERT_TRUE(server.started()) << server.log();
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", "usb://EPSON/LQ-590"));
    writeFile(server.folder() + "/note.txt", "A short note.\n");
    ASSERT_EQ(server.submit("lq", server.folder() + "/note.txt"), 1) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", 1, "processing")) << server.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string kept = "Stopped; the unfinished jobs are kept.";
    auto timesKept = [&] {
        const std::string log = server.log();
        int times = 0;
        for (std::size_t at = log.find(kept); at != std::string::npos;
             at = log.find(kept, at + 1)) {
            ++times;
        }
        return times;
    };
    auto asked = steady_clock::now();
    ASSERT_TRUE(server.stop(kPrompt)) << server.log();
    EXPECT_LT(steady_clock::now() - asked, kPrompt);
    EXPECT_EQ(timesKept(), 1) << server.log();

    ASSERT_TRUE(server.start()) << server.log();
    asked = steady_clock::now();
    ASSERT_EQ(::kill(server.pid(), SIGTERM), 0);
    ASSERT_TRUE(reapWithin(server.pid(), kPrompt)) << server.log();
    EXPECT_LT(steady_clock::now() - asked, kPrompt);
    EXPECT_EQ(timesKept(), 2) << server.log();

    // Waiting for its printer again, not paused.
    ASSERT_TRUE(server.start()) << server.log();
    EXPECT_TRUE(server.waitForJob("lq", 1, "processing")) << server.log();
    EXPECT_EQ(readFile(server.folder() + "/state.paused"), "");
}

}  // namespace
}  // namespace testing_support

// Printers that never take what the printer application sends: a socket printer that
// accepts the connection and then reads nothing ends its job after the device timeout with
// one line naming it, and the printer goes on with its next job on a connection of its own,
// the failed one replaced in place.
#include <arpa/inet.h>
#include <cups/cups.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/socket_send_buffer.hpp"
#include "tests/app/app_server.hpp"
#include "tests/support/loopback_server.hpp"

namespace testing_support {
namespace {

// A network printer on loopback whose first connection is held open and never read (its
// small receive window fills at once); it reads every later connection to its end.
class StalledPrinter {
  public:
    StalledPrinter() {
        listener_ = listenOnLoopbackWithSmallWindow(4, &port_);
        thread_ = std::thread([this] { serve(); });
    }
    ~StalledPrinter() {
        stop_ = true;
        thread_.join();
        for (int fd : held_) ::close(fd);
        ::close(listener_);
    }
    std::string uri() const { return "socket://127.0.0.1:" + std::to_string(port_); }
    // The bytes of the connections after the first, each read to its end.
    std::string later() {
        std::lock_guard hold(lock_);
        return later_;
    }

  private:
    void serve() {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            const int connection = ::accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            if (held_.empty()) {
                held_.push_back(connection);
                continue;
            }
            char buffer[65536];
            for (ssize_t got; !stop_ && (got = ::recv(connection, buffer, sizeof buffer, 0)) > 0;) {
                std::lock_guard hold(lock_);
                later_.append(buffer, static_cast<std::size_t>(got));
            }
            ::close(connection);
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::vector<int> held_;
    std::mutex lock_;
    std::string later_;
    std::thread thread_;
};

TEST(AppStalledDevice, APrinterThatTakesNothingEndsItsJobAfterTheDeviceTimeout) {
    AppServer server("stalled", {"device-timeout=2"});
    ASSERT_TRUE(server.started()) << server.log();
    StalledPrinter printer;
    ASSERT_TRUE(server.addPrinter("lq", "lq-180", printer.uri()));
    // Far more than the buffers on the way hold, so that the printer application's write
    // waits for the printer.
    std::string text;
    for (int line = 0; text.size() < 600000; ++line) {
        text +=
            "Line " + std::to_string(line) + " of a long listing that the printer never takes.\n";
    }
    writeFile(server.folder() + "/long.txt", text);
    writeFile(server.folder() + "/note.txt", "A short note.\n");

    const auto started = std::chrono::steady_clock::now();
    const int stalled = server.submit("lq", server.folder() + "/long.txt");
    const int next = server.submit("lq", server.folder() + "/note.txt");
    ASSERT_GT(stalled, 0) << server.log();
    ASSERT_GT(next, 0) << server.log();
    ASSERT_TRUE(server.waitForJob("lq", stalled, "aborted", 30)) << server.log();
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_GE(took, std::chrono::seconds(2)) << "not before the device timeout";
    EXPECT_LT(took, std::chrono::seconds(20));
    EXPECT_EQ(server.jobAttribute("lq", stalled, "job-state-message"),
              "the printer at " + printer.uri() + " took no data for 2 s (device-timeout)");

    ASSERT_TRUE(server.waitForJob("lq", next, "completed", 30)) << server.log();
    const std::string expected = server.folder() + "/note.expected";
    ASSERT_EQ(runPinprint("text " + quoted(server.folder() + "/note.txt") +
                          " --profile lq-180 -o " + quoted(expected))
                  .exitCode,
              0);
    // The short job is written as a whole before PAPPL closes the connection.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (printer.later().size() < readFile(expected).size() &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(printer.later(), readFile(expected));
}

// PAPPL keeps a failed connection as its device for the printer's next job: it is replaced
// where it stands by a new one to the same printer, and only while it is that very socket
// (a descriptor PAPPL closed goes to the next file opened).
TEST(PrinterConnection, AFailedConnectionIsReplacedInPlaceAndOnlyThatOne) {
    app::limitPrinterSendBuffers();
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    http_addrlist_t* addresses =
        httpAddrGetList("127.0.0.1", AF_INET, std::to_string(ntohs(address.sin_port)).c_str());
    ASSERT_NE(addresses, nullptr);
    int fd = -1;
    ASSERT_NE(httpAddrConnect2(addresses, &fd, 5000, nullptr), nullptr);
    httpAddrFreeList(addresses);
    // Any address serves as the device this connection is noted for.
    int deviceStandIn = 0;
    auto* device = reinterpret_cast<pappl_device_t*>(&deviceStandIn);
    app::noteDeviceConnection(device);
    const int first = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(first, 0);

    ASSERT_TRUE(app::reconnectDevice(device));
    const int second = ::accept(listener, nullptr, nullptr);
    ASSERT_GE(second, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    char got = 0;
    EXPECT_EQ(::recv(second, &got, 1, 0), 1);
    EXPECT_EQ(got, 'x') << "the descriptor now goes to the new connection";

    ::close(fd);
    const int other = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(other, fd) << "the system gives the lowest free number";
    EXPECT_FALSE(app::reconnectDevice(device));
    struct stat status {};
    ASSERT_EQ(::fstat(other, &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode)) << "another file is left alone";
    for (const int open : {other, first, second, listener}) ::close(open);
}

}  // namespace
}  // namespace testing_support

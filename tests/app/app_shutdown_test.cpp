// Stopping the server while clients are still connected: every connection, idle, halfway
// through a request or busy asking, is closed before the server ends, and it ends cleanly.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/app/app_server.hpp"

namespace testing_support {
namespace {

int connectToServer(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::size_t occurrences(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

TEST(AppShutdown, ConnectionsStillOpenAreClosedBeforeTheServerEndsCleanly) {
    AppServer server("shutdown-clients");
    ASSERT_TRUE(server.started()) << server.log();

    // Held open across the shutdown: idle connections, as a client keeping its connection
    // alive leaves them, and requests whose body never comes.
    constexpr int kHeld = 8;
    std::vector<int> held;
    for (int i = 0; i < kHeld; ++i) {
        const int fd = connectToServer(server.port());
        ASSERT_GE(fd, 0);
        if (i % 2) {
            const std::string request =
                "POST /ipp/system HTTP/1.1\r\nHost: localhost\r\n"
                "Content-Type: application/ipp\r\nContent-Length: 1000\r\n\r\n\x02";
            ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(request.size()));
        }
        held.push_back(fd);
    }
    const auto acceptedBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (occurrences(server.log(), "Accepted connection") < kHeld &&
           std::chrono::steady_clock::now() < acceptedBy) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // And clients asking for pages over and over while the server stops, for 20 s at most.
    std::atomic<bool> stopped{false};
    std::vector<std::thread> busy;
    const auto busyUntil = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int client = 0; client < 8; ++client) {
        busy.emplace_back([&] {
            while (!stopped && std::chrono::steady_clock::now() < busyUntil &&
                   !server.httpGet("/").empty()) {
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));

    int status = -1;
    const bool ended = server.stop(std::chrono::seconds(5), &status);
    stopped = true;
    for (std::thread& client : busy) client.join();
    for (int fd : held) ::close(fd);
    ASSERT_TRUE(ended) << "the server still runs 5 s after its shutdown\n" << server.log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << (WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status))
                                : "exit status " + std::to_string(WEXITSTATUS(status)));
    const std::string log = server.log();
    EXPECT_EQ(occurrences(log, "Closing connection"), occurrences(log, "Accepted connection"))
        << log;
    EXPECT_EQ(log.find("left to the exit"), std::string::npos) << log;
}

}  // namespace
}  // namespace testing_support

/*
 * Finds loopback ports for servers run by tests, and waits for the child processes that serve
 * them. A test takes a port, starts its server on it, and calls waitUntilListening, which polls
 * with acceptsOnLoopback and reaped until one of them answers or a steady-clock deadline passes.
 * It ends the child with reapWithin, or with killAndReap when that returns false. A child can be
 * reaped just once, so after ServerStart::ended or a true reapWithin its pid must not be passed on
 * again.
 */
#include "tests/support/loopback_server.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace testing_support {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(20);

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    return address;
}

// WNOHANG makes waitpid return 0 at once while the child still runs. An error (-1) also counts as
// not reaped, so a wait on a wrong pid runs to its limit.
bool reaped(pid_t pid, int* status = nullptr) {
    return ::waitpid(pid, status, WNOHANG) == pid;
}

}  // namespace

int listenOnLoopbackWithSmallWindow(int backlog, int* port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    // Set before listen(), so that accepted connections inherit the small buffer from their
    // handshake on.
    const int window = 4096;
    ::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &window, sizeof window);
    // The port stays 0 from the braces, which makes bind take one of the kernel's choosing;
    // getsockname then reads back which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, backlog) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    *port = ntohs(address.sin_port);
    return listener;
}

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        // The number is read while the socket is still bound; closing it then lets the server bind
        // the same port.
        port = ntohs(address.sin_port);
    }
    ::close(fd);
    return port;
}

// The probe connection is closed at once without sending anything, so the server under test sees
// one short, silent client.
bool acceptsOnLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in address = loopback(port);
    const bool connected =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

ServerStart waitUntilListening(pid_t pid, int port, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!acceptsOnLoopback(port)) {
        // Checked before the deadline, so a child that died is reported as ended even when time
        // has run out too. The first connection attempt comes before either, so a zero limit still
        // gets one try.
        if (reaped(pid)) return ServerStart::ended;
        if (std::chrono::steady_clock::now() > deadline) return ServerStart::timedOut;
        std::this_thread::sleep_for(kPollInterval);
    }
    return ServerStart::listening;
}

bool reapWithin(pid_t pid, std::chrono::milliseconds limit, int* status) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!reaped(pid, status)) {
        // On false the child is still running and unreaped, and is the caller's to kill.
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

// Waits without a limit, since SIGKILL cannot be caught or ignored. The pid must be positive: 0
// would signal the caller's own process group.
void killAndReap(pid_t pid) {
    // A group's id is its leader's pid, so -pid names no group unless the child leads one.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

}  // namespace testing_support

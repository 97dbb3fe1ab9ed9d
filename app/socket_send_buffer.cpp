#include "app/socket_send_buffer.hpp"

#include <cups/cups.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

namespace app {

namespace {

std::atomic<bool> gLimited{false};
// The longest wait for a printer to answer a connection.
constexpr int kConnectLimitMs = 5000;
std::atomic<int> gDeviceTimeout{kDefaultDeviceTimeout};

// A printer connection: whom it goes to, and which socket it is (a descriptor number is
// used again once PAPPL closes it).
struct Connection {
    sockaddr_storage peer{};
    socklen_t peerLength = 0;
    ino_t socket = 0;
};

std::mutex gConnectionsLock;
std::map<int, Connection> gConnections;
std::map<const pappl_device_t*, int> gDeviceConnections;
thread_local int tConnectedHere = -1;

ino_t socketOf(int fd) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 && S_ISSOCK(status.st_mode) ? status.st_ino : 0;
}

void applyLimits(int fd) {
    const int size = kPrinterSendBuffer;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    const unsigned milliseconds = static_cast<unsigned>(gDeviceTimeout.load()) * 1000u;
    ::setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &milliseconds, sizeof milliseconds);
}

// Connects to `to` within `limitMs`; the socket, or -1.
int connectWithin(const Connection& to, int limitMs) {
    const int fd = ::socket(to.peer.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    applyLimits(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&to.peer), to.peerLength) != 0) {
        pollfd ready{fd, POLLOUT, 0};
        int error = 0;
        socklen_t length = sizeof error;
        if (errno != EINPROGRESS || ::poll(&ready, 1, limitMs) != 1 ||
            ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            ::close(fd);
            return -1;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

}  // namespace

void limitPrinterSendBuffers() {
    gLimited = true;
}

void setDeviceTimeout(int seconds) {
    gDeviceTimeout = seconds;
}

int deviceTimeout() {
    return gDeviceTimeout;
}

void noteDeviceConnection(pappl_device_t* device) {
    const int fd = tConnectedHere;
    tConnectedHere = -1;
    if (fd < 0) return;
    std::lock_guard hold(gConnectionsLock);
    gDeviceConnections[device] = fd;
}

bool reconnectDevice(pappl_device_t* device) {
    Connection connection;
    int fd = -1;
    {
        std::lock_guard hold(gConnectionsLock);
        const auto known = gDeviceConnections.find(device);
        if (known == gDeviceConnections.end()) return false;
        fd = known->second;
        const auto made = gConnections.find(fd);
        if (made == gConnections.end()) return false;
        connection = made->second;
    }
    // Only the very socket that was made for the device: its descriptor may since have been
    // closed and given to another file.
    if (socketOf(fd) != connection.socket) return false;
    const int fresh = connectWithin(connection, kConnectLimitMs);
    if (fresh < 0) return false;
    const bool replaced = ::dup2(fresh, fd) == fd;
    ::close(fresh);
    if (!replaced) return false;
    connection.socket = socketOf(fd);
    std::lock_guard hold(gConnectionsLock);
    gConnections[fd] = connection;
    return true;
}

}  // namespace app

// Takes the place of libcups's function for PAPPL (the program exports it), and calls the
// real one.
extern "C" http_addrlist_t* httpAddrConnect2(http_addrlist_t* addresses, int* sock, int msec,
                                             int* cancel) {
    using Connect = http_addrlist_t* (*)(http_addrlist_t*, int*, int, int*);
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "httpAddrConnect2"));
    if (!app::gLimited) return real ? real(addresses, sock, msec, cancel) : nullptr;
    // PAPPL's socket device connects holding its printer's lock, which every request about
    // the printer waits for: a printer that does not answer is given up sooner, and tried
    // again after PAPPL's pause.
    const int limit = msec < 0 ? app::kConnectLimitMs : std::min(msec, app::kConnectLimitMs);
    http_addrlist_t* const connected = real ? real(addresses, sock, limit, cancel) : nullptr;
    if (connected && sock && *sock >= 0) {
        const int family = connected->addr.addr.sa_family;
        if (family == AF_INET || family == AF_INET6) {
            app::applyLimits(*sock);
            app::Connection connection;
            connection.peerLength = static_cast<socklen_t>(httpAddrLength(&connected->addr));
            std::memcpy(&connection.peer, &connected->addr, connection.peerLength);
            connection.socket = app::socketOf(*sock);
            std::lock_guard hold(app::gConnectionsLock);
            app::gConnections[*sock] = connection;
            app::tConnectedHere = *sock;
        }
    }
    return connected;
}

#include "app/socket_device.hpp"

#include <cups/cups.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pappl/pappl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace app {

namespace {

struct Connection {
    int fd = -1;
};

int fdOf(pappl_device_t* device) {
    auto* connection = static_cast<Connection*>(papplDeviceGetData(device));
    return connection ? connection->fd : -1;
}

// Connects to one address within the connect limit; -1 and errno on failure.
int connectTo(const addrinfo& address) {
    // Non-blocking, so that connect returns at once and the poll below sets how long to wait, not
    // the system's own, often much longer, limit.
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address.ai_protocol);
    if (fd < 0) return -1;
    // Set before connecting, so that the window is small from the start.
    const int sendBuffer = kSocketSendBuffer;
    ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0 && errno != EINPROGRESS) {
        // close may change errno, which openSocket reads for its message, so the value is kept
        // across it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    pollfd wait{fd, POLLOUT, 0};
    // The limit holds for one address; a host with several can take that long for each of them.
    const int ready = ::poll(&wait, 1, static_cast<int>(kSocketConnectLimit.count() * 1000));
    int error = ready == 0 ? ETIMEDOUT : 0;
    socklen_t length = sizeof error;
    // A failed connection also wakes the poll, so being ready proves nothing yet: SO_ERROR holds
    // the real outcome, 0 when connected.
    if (ready > 0) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (ready < 0) error = errno;
    if (error != 0) {
        ::close(fd);
        errno = error;
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // With blocking mode back on, this makes a send that can pass on nothing for the whole limit
    // fail with EAGAIN, which writeSocket reports.
    const timeval stall{
        static_cast<time_t>(
            std::chrono::duration_cast<std::chrono::seconds>(kSocketStallLimit).count()),
        0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &stall, sizeof stall);
    // Sends small writes at once rather than holding them until earlier data is acknowledged.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return fd;
}

bool openSocket(pappl_device_t* device, const char* uri, const char* /*name*/) {
    char scheme[32], user[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, user, sizeof user, host,
                        sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK ||
        !*host) {
        papplDeviceError(device, "'%s' is not a socket://HOST[:PORT] address.", uri);
        return false;
    }
    if (port <= 0) port = 9100;
    addrinfo hints{};
    // Asks for IPv4 and IPv6 addresses alike; the loop below takes the first that connects, and if
    // none does, the message gives the last one's error.
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* addresses = nullptr;
    const std::string service = std::to_string(port);
    if (const int failed = ::getaddrinfo(host, service.c_str(), &hints, &addresses)) {
        papplDeviceError(device, "Unable to look up '%s': %s", host, gai_strerror(failed));
        return false;
    }
    int fd = -1, error = 0;
    for (const addrinfo* address = addresses; address && fd < 0; address = address->ai_next) {
        fd = connectTo(*address);
        if (fd < 0) error = errno;
    }
    ::freeaddrinfo(addresses);
    if (fd < 0) {
        papplDeviceError(device, "Unable to connect to '%s:%d': %s", host, port,
                         std::strerror(error));
        return false;
    }
    // The device owns this object until closeSocket deletes it.
    papplDeviceSetData(device, new Connection{fd});
    return true;
}

void closeSocket(pappl_device_t* device) {
    auto* connection = static_cast<Connection*>(papplDeviceGetData(device));
    if (!connection) return;
    ::close(connection->fd);
    // Clearing the device's data afterwards makes fdOf give -1, so a later read or write fails
    // instead of using a closed descriptor.
    delete connection;
    papplDeviceSetData(device, nullptr);
}

// Waits up to ten seconds for data and gives -1 without a connection, on a timeout or on an error;
// 0 means the printer closed its side.
ssize_t readSocket(pappl_device_t* device, void* buffer, size_t bytes) {
    const int fd = fdOf(device);
    pollfd wait{fd, POLLIN, 0};
    // The printer's answer to a status query comes quickly or not at all.
    if (fd < 0 || ::poll(&wait, 1, 10000) <= 0) return -1;
    ssize_t got;
    while ((got = ::read(fd, buffer, bytes)) < 0 && errno == EINTR) {
    }
    return got;
}

// Gives the full count or -1, never a partial count, though some bytes may have gone out before a
// failure. If the first send takes 4096 of 10000 bytes, the next offers the remaining 5904. Each
// send starts the stall limit afresh, so a slow printer that keeps taking data is not cut off.
ssize_t writeSocket(pappl_device_t* device, const void* buffer, size_t bytes) {
    const int fd = fdOf(device);
    if (fd < 0) return -1;
    const auto* at = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < bytes) {
        // MSG_NOSIGNAL turns a connection the printer has closed into an EPIPE error here;
        // otherwise SIGPIPE could end the whole process.
        const ssize_t sent = ::send(fd, at + done, bytes - done, MSG_NOSIGNAL);
        if (sent > 0) {
            done += static_cast<std::size_t>(sent);
        } else if (sent < 0 && errno != EINTR) {
            // EAGAIN: the stall limit passed without the printer taking anything.
            papplDeviceError(
                device, "Unable to send to the printer: %s",
                errno == EAGAIN ? "it took nothing for five minutes" : std::strerror(errno));
            return -1;
        }
    }
    return static_cast<ssize_t>(bytes);
}

pappl_preason_t socketStatus(pappl_device_t* /*device*/) {
    return PAPPL_PREASON_NONE;
}

}  // namespace

void addSocketDevice() {
    // PAPPL makes its own schemes when it first opens a device, and not once a scheme has
    // been added: open one first, so that file, usb and the others stay.
    papplDeviceClose(papplDeviceOpen("file:///dev/null", "schemes", nullptr, nullptr));
    // The null callbacks mean that this scheme lists no devices and reports no supplies or device
    // ID: a printer is reached only by its given address.
    papplDeviceAddScheme2("socket", PAPPL_DEVTYPE_SOCKET, nullptr, openSocket, closeSocket,
                          readSocket, writeSocket, socketStatus, nullptr, nullptr);
}

}  // namespace app

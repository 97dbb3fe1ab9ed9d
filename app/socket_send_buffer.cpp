#include "app/socket_send_buffer.hpp"

#include <cups/cups.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <atomic>

namespace app {

namespace {

std::atomic<bool> gLimited{false};

}  // namespace

void limitPrinterSendBuffers() {
    gLimited = true;
}

}  // namespace app

// Takes the place of libcups's function for PAPPL (the program exports it), and calls the
// real one.
extern "C" http_addrlist_t* httpAddrConnect2(http_addrlist_t* addresses, int* sock, int msec,
                                             int* cancel) {
    using Connect = http_addrlist_t* (*)(http_addrlist_t*, int*, int, int*);
    static const auto real = reinterpret_cast<Connect>(dlsym(RTLD_NEXT, "httpAddrConnect2"));
    http_addrlist_t* const connected = real ? real(addresses, sock, msec, cancel) : nullptr;
    if (connected && sock && *sock >= 0 && app::gLimited) {
        const int family = connected->addr.addr.sa_family;
        if (family == AF_INET || family == AF_INET6) {
            const int size = app::kPrinterSendBuffer;
            ::setsockopt(*sock, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        }
    }
    return connected;
}

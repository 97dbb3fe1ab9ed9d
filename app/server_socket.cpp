/*
 * Works out the path of the server's domain socket for the current user and environment, and tests
 * by connecting whether a server is listening there.
 */
#include "app/server_socket.hpp"

#include <pappl/pappl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "app/app_names.hpp"

namespace app {

std::string serverSocketPath() {
    const std::string name = std::string(kAppName) + ".sock";
    if (const char* common = std::getenv("SNAP_COMMON")) return std::string(common) + "/" + name;
    if (::getuid() == 0) return "/run/" + name;
    return std::string(papplGetTempDir()) + "/" + kAppName + std::to_string(::getuid()) + ".sock";
}

bool serverAnswersOn(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy below takes the terminating null too, so a path that exactly fills sun_path is
    // already too long.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    // A socket file left behind without a listener refuses the connection, so the file's existence
    // alone does not count as an answer.
    const bool answers =
        ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return answers;
}

}  // namespace app

/*
 * Reads a file or standard input into memory in pieces of up to 64 KiB, until the end, an error or
 * the limit. When reading fails midway, `bytes` keeps the pieces read so far, so only a true
 * result means it is whole.
 */
#include "preview/file_bytes.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace preview {

bool readFileBytes(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>* bytes,
                   std::string* reason) {
    const bool standardInput = path == "-";
    const int fd = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // A folder opens read-only without an error, so it has to be caught here.
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        if (!standardInput) ::close(fd);
        *reason = "is a folder";
        return false;
    }
    bytes->clear();
    std::uint8_t buffer[1 << 16];
    bool ok = true;
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before any data came, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            *reason = std::strerror(errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        // Tested before the append, so `bytes` never outgrows `limit`; exactly `limit` bytes still
        // pass.
        if (bytes->size() + static_cast<std::size_t>(n) > limit) {
            *reason = "larger than " + std::to_string(limit) + " bytes";
            ok = false;
            break;
        }
        bytes->insert(bytes->end(), buffer, buffer + n);
    }
    if (!standardInput) ::close(fd);
    return ok;
}

}  // namespace preview

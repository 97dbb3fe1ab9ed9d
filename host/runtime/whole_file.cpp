/*
 * Reads a file, or standard input, into a string under a size limit. The path version only opens
 * and closes; the descriptor version does the checking and reading, and gathers its outcome in an
 * error number and a too-large flag that are turned into a reason at the end.
 */
#include "host/runtime/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

bool readWholeFile(const std::string& path, std::string* bytes, std::string* reason,
                   std::uint64_t maxBytes) {
    // Returns without closing, since standard input was not opened here.
    if (path == "-") return readWholeDescriptor(STDIN_FILENO, bytes, reason, maxBytes);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    const bool read = readWholeDescriptor(fd, bytes, reason, maxBytes);
    ::close(fd);
    return read;
}

bool readWholeDescriptor(int fd, std::string* bytes, std::string* reason, std::uint64_t maxBytes) {
    bytes->clear();
    int error = 0;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        error = errno;
    } else if (S_ISDIR(status.st_mode)) {
        error = EISDIR;  // a folder opens for reading, but reading it fails
    }
    // A regular file too large is refused by its size; anything else once it has given more.
    bool tooLarge = error == 0 && S_ISREG(status.st_mode) &&
                    static_cast<std::uint64_t>(status.st_size) > maxBytes;
    char buffer[65536];
    while (error == 0 && !tooLarge) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got == 0) break;
        if (got > 0) {
            // Checked before appending, so bytes does not grow past maxBytes; a file of exactly
            // maxBytes passes.
            tooLarge = bytes->size() + static_cast<std::uint64_t>(got) > maxBytes;
            if (!tooLarge) bytes->append(buffer, static_cast<std::size_t>(got));
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    // After a read error bytes keeps what came before it, so callers must go by the return value.
    if (error != 0) *reason = std::strerror(error);
    if (tooLarge) {
        bytes->clear();
        *reason = "it holds more than " + std::to_string(maxBytes) + " bytes, the limit";
    }
    return error == 0 && !tooLarge;
}

}  // namespace host

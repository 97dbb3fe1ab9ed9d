#include "host/job/output_target.hpp"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <optional>

namespace host {

namespace {

namespace fs = std::filesystem;

// Links followed before the path counts as a loop, as the kernel counts them.
constexpr int kMostLinks = 40;

std::string reason(int error) {
    return std::strerror(error);
}

// `path` with every symlink at its end followed: the path of what it finally names, which
// need not exist (a dangling link names the file to create). Sets `error` on a loop or a
// link that cannot be read.
bool followLinks(const std::string& path, std::string* resolved, int* error) {
    fs::path current = path;
    for (int links = 0;; ++links) {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            *resolved = current.string();
            return true;
        }
        if (links == kMostLinks) {
            *error = ELOOP;
            return false;
        }
        char target[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        if (length < 0 || length == static_cast<ssize_t>(sizeof target)) {
            *error = length < 0 ? errno : ENAMETOOLONG;
            return false;
        }
        const fs::path next(std::string(target, static_cast<std::size_t>(length)));
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
}

int connectSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// What an output file's path names once its links are followed: a regular file or nothing
// yet (temporary and rename), something written straight through, or an error.
struct FileKind {
    enum { replace, writeThrough, refused } kind;
    std::string resolved;
    bool socket = false;
    std::optional<mode_t> replacedMode;  // the permission bits of a file being replaced
};

FileKind classify(const std::string& path, OutputError* error) {
    FileKind file{FileKind::refused, {}, false, std::nullopt};
    int linkError = 0;
    if (!followLinks(path, &file.resolved, &linkError)) {
        *error = {path + ": cannot follow the link: " + reason(linkError)};
        return file;
    }
    struct stat status;
    if (::stat(file.resolved.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            *error = {path + ": cannot create the output file: " + reason(errno)};
        } else {
            file.kind = FileKind::replace;
        }
        return file;
    }
    if (S_ISDIR(status.st_mode)) {
        *error = {path + ": is a folder; name a file to write the output to"};
    } else if (S_ISBLK(status.st_mode)) {
        *error = {path +
                  ": is a block device; name a file, a FIFO, a character device or a "
                  "socket"};
    } else if (S_ISREG(status.st_mode)) {
        file.kind = FileKind::replace;
        file.replacedMode = status.st_mode & 0777;
    } else {
        file.kind = FileKind::writeThrough;
        file.socket = S_ISSOCK(status.st_mode);
    }
    return file;
}

}  // namespace

bool OutputTarget::refusesFile(const std::string& path, OutputError* error) {
    return !path.empty() && path != "-" && classify(path, error).kind == FileKind::refused;
}

std::unique_ptr<OutputTarget> OutputTarget::openFile(const std::string& path, OutputError* error) {
    if (path == "-") {
        std::unique_ptr<OutputTarget> target(new OutputTarget);
        target->fd_ = STDOUT_FILENO;
        target->sink_ = std::make_unique<FdSink>(target->fd_);
        return target;
    }
    const FileKind file = classify(path, error);
    switch (file.kind) {
        case FileKind::replace:
            return openTemporary(file.resolved, path, file.replacedMode, error);
        case FileKind::writeThrough:
            // A FIFO, a character device or a socket: written to, never replaced.
            return openWriteThrough(file.resolved, path, "the output", file.socket, error);
        case FileKind::refused:
            break;
    }
    return nullptr;
}

std::unique_ptr<OutputTarget> OutputTarget::openDevice(const std::string& path,
                                                       OutputError* error) {
    struct stat status;
    const bool isSocket = ::stat(path.c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
    return openWriteThrough(path, path, "the printer", isSocket, error);
}

std::unique_ptr<OutputTarget> OutputTarget::openWriteThrough(const std::string& path,
                                                             const std::string& shown,
                                                             const char* what, bool isSocket,
                                                             OutputError* error) {
    const int fd = isSocket ? connectSocket(path)
                            : ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = {shown + ": cannot open " + what + ": " + reason(errno), true};
        return nullptr;
    }
    std::unique_ptr<OutputTarget> target(new OutputTarget);
    target->fd_ = fd;
    target->ownsFd_ = true;
    // A regular file given as a device is written from its start: no old bytes may follow
    // the stream.
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0) {
        *error = {shown + ": cannot empty the file: " + reason(errno), true};
        return nullptr;
    }
    target->sink_ = std::make_unique<FdSink>(fd);
    return target;
}

std::unique_ptr<OutputTarget> OutputTarget::openTemporary(const std::string& finalPath,
                                                          const std::string& shown,
                                                          std::optional<mode_t> replacedMode,
                                                          OutputError* error) {
    // A short name in the same folder, so that the rename stays within one file system and
    // a file name of the longest allowed length still leaves room for it.
    const fs::path folder = fs::path(finalPath).parent_path();
    std::string pattern = (folder.empty() ? fs::path(".") : folder) / ".pinprint-XXXXXX";
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = {shown + ": cannot create the output file: " + reason(errno)};
        return nullptr;
    }
    std::unique_ptr<OutputTarget> target(new OutputTarget);
    target->fd_ = fd;
    target->ownsFd_ = true;
    target->temporaryPath_ = pattern;
    target->finalPath_ = finalPath;
    target->shownPath_ = shown;
    // mkstemp makes the file private; give it the mode of the file it replaces (a user's
    // private file stays private), or else the mode a newly created file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd, replacedMode.value_or(0666 & ~mask)) != 0) {
        *error = {shown + ": cannot set the output file's mode: " + reason(errno)};
        return nullptr;
    }
    target->sink_ = std::make_unique<FdSink>(fd);
    return target;
}

bool OutputTarget::commit(std::string* error) {
    if (temporaryPath_.empty()) return true;
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        *error = shownPath_ + ": cannot write the output file: " + reason(errno);
        return false;
    }
    ownsFd_ = false;
    if (::close(fd_) != 0) {
        *error = shownPath_ + ": cannot write the output file: " + reason(errno);
        return false;
    }
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        *error = shownPath_ + ": cannot put the output file in place: " + reason(errno);
        return false;
    }
    temporaryPath_.clear();
    return true;
}

OutputTarget::~OutputTarget() {
    if (ownsFd_) ::close(fd_);
    if (!temporaryPath_.empty()) ::unlink(temporaryPath_.c_str());
}

}  // namespace host

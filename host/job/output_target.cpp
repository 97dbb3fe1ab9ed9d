#include "host/job/output_target.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

std::unique_ptr<OutputTarget> OutputTarget::openFile(const std::string& path, std::string* error) {
    std::unique_ptr<OutputTarget> target(new OutputTarget);
    if (path == "-") {
        target->fd_ = STDOUT_FILENO;
    } else {
        target->finalPath_ = path;
        target->temporaryPath_ = path + ".pinprint-XXXXXX";
        std::string pattern = target->temporaryPath_;
        const int fd = ::mkstemp(pattern.data());
        if (fd < 0) {
            *error = path + ": cannot create the output file: " + std::strerror(errno);
            return nullptr;
        }
        // mkstemp makes the file private; give it the mode a newly created file would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        target->temporaryPath_ = pattern;
        target->fd_ = fd;
        target->ownsFd_ = true;
    }
    target->sink_ = std::make_unique<FdSink>(target->fd_);
    return target;
}

std::unique_ptr<OutputTarget> OutputTarget::openDevice(const std::string& path,
                                                       std::string* error) {
    std::unique_ptr<OutputTarget> target(new OutputTarget);
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = path + ": cannot open the printer: " + std::strerror(errno);
        return nullptr;
    }
    target->fd_ = fd;
    target->ownsFd_ = true;
    target->sink_ = std::make_unique<FdSink>(fd);
    return target;
}

bool OutputTarget::commit(std::string* error) {
    if (temporaryPath_.empty()) return true;
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        *error = finalPath_ + ": cannot write the output file: " + std::strerror(errno);
        return false;
    }
    if (::rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0) {
        *error = finalPath_ + ": cannot put the output file in place: " + std::strerror(errno);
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

#include "preview/staged_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace preview {

std::unique_ptr<StagedFile> StagedFile::create(const std::string& path, std::string* error) {
    std::unique_ptr<StagedFile> file(new StagedFile);
    file->path_ = path;
    std::error_code ignored;
    if (std::filesystem::is_symlink(path, ignored)) {
        const auto target = std::filesystem::weakly_canonical(path, ignored);
        if (!ignored) file->path_ = target.string();
    }
    struct stat info {};
    const bool exists = ::stat(file->path_.c_str(), &info) == 0;
    if (exists && !S_ISREG(info.st_mode)) {
        if (S_ISDIR(info.st_mode)) {
            *error = path + ": is a folder";
            return nullptr;
        }
        file->fd_ = ::open(file->path_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (file->fd_ < 0) {
            *error = path + ": cannot open the output: " + std::strerror(errno);
            return nullptr;
        }
        return file;
    }
    // A short name in the same folder: the rename stays within one file system, and a name
    // of the longest length a folder allows still leaves room for it.
    const std::filesystem::path folder = std::filesystem::path(file->path_).parent_path();
    std::string pattern =
        ((folder.empty() ? std::filesystem::path(".") : folder) / ".pinprint-XXXXXX").string();
    file->fd_ = ::mkstemp(pattern.data());
    if (file->fd_ < 0) {
        *error = path + ": cannot create the output file: " + std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes the file private; give it the mode of the file it replaces (a user's
    // private picture stays private), or else the mode a newly created file would get.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    file->temporary_ = pattern;  // removed again if the picture is not written
    if (::fchmod(file->fd_, exists ? info.st_mode & 0777 : 0666 & ~mask) != 0) {
        *error = path + ": cannot set the output file's mode: " + std::strerror(errno);
        return nullptr;
    }
    return file;
}

StagedFile::~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

bool StagedFile::write(std::span<const std::uint8_t> bytes, std::string* error) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            *error = path_ + ": cannot write the output file: " + std::strerror(errno);
            return false;
        }
        bytes = bytes.subspan(static_cast<std::size_t>(n));
    }
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        *error = path_ + ": cannot write the output file: " + std::strerror(errno);
        return false;
    }
    return true;
}

bool StagedFile::commitAll(const std::vector<StagedFile*>& files, std::string* error) {
    for (std::size_t index = 0; index < files.size(); ++index) {
        if (files[index]->commit(error)) continue;
        for (std::size_t done = 0; done < index; ++done) {
            if (files[done]->replaced_) ::unlink(files[done]->path_.c_str());
        }
        return false;
    }
    return true;
}

bool StagedFile::commit(std::string* error) {
    if (temporary_.empty()) return true;
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
        *error = path_ + ": cannot put the output file in place: " + std::strerror(errno);
        return false;
    }
    temporary_.clear();
    replaced_ = true;
    return true;
}

}  // namespace preview

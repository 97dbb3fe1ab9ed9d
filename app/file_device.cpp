#include "app/file_device.hpp"

#include <fcntl.h>
#include <pappl/pappl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace app {

namespace {

std::string gFolder;
uid_t gFolderOwner = 0;

// The path of a file: URI, without PAPPL's "?ext=" options; nothing when it is not one.
std::optional<std::string> uriPath(const std::string& uri) {
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, userpass,
                        sizeof userpass, host, sizeof host, &port, resource,
                        sizeof resource) < HTTP_URI_STATUS_OK ||
        std::strcmp(scheme, "file") != 0) {
        return std::nullopt;
    }
    std::string path = resource;
    if (const std::size_t query = path.find('?'); query != std::string::npos) path.resize(query);
    return path;
}

std::vector<std::string> components(const std::string& relative) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= relative.size()) {
        const std::size_t end = std::min(relative.find('/', start), relative.size());
        parts.push_back(relative.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

bool ownedWell(const struct stat& info) {
    return info.st_uid == ::geteuid() || info.st_uid == gFolderOwner;
}

struct Opened {
    int fd = -1;
    std::string problem;
};

// A file for one job in the device folder `directory`, named after the job as PAPPL does.
Opened openJobFile(int directory, const char* jobName) {
    std::string name = jobName && *jobName ? jobName : "job";
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < ' ' || u >= 0x7f || c == '/') c = '_';
    }
    name += ".prn";
    const int fd =
        ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {-1, "cannot create " + name + ": " + std::strerror(errno)};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !ownedWell(info) ||
        info.st_nlink != 1 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return {-1, name + " is not a file of the server's own"};
    }
    return {fd, {}};
}

// Opens the device at `relative` under the folder, never leaving it.
Opened openUnderFolder(const std::string& relative, const char* jobName) {
    // The folder itself is the administrator's choice, symbolic links in its name included.
    int directory = ::open(gFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) return {-1, gFolder + ": " + std::strerror(errno)};
    const std::vector<std::string> parts =
        relative.empty() ? std::vector<std::string>{} : components(relative);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        struct stat info {};
        if (::fstatat(directory, parts[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (last && errno == ENOENT) break;  // a new file, made below
            const std::string problem = parts[i] + ": " + std::strerror(errno);
            ::close(directory);
            return {-1, problem};
        }
        if (S_ISLNK(info.st_mode)) {
            ::close(directory);
            return {-1, parts[i] + " is a symbolic link"};
        }
        if (!S_ISDIR(info.st_mode)) {
            if (!last) {
                ::close(directory);
                return {-1, parts[i] + " is not a folder"};
            }
            break;
        }
        const int next =
            ::openat(directory, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        ::close(directory);
        if (next < 0) return {-1, parts[i] + ": " + std::strerror(errno)};
        directory = next;
        if (last) {
            Opened opened = openJobFile(directory, jobName);
            ::close(directory);
            return opened;
        }
    }
    if (parts.empty()) {
        Opened opened = openJobFile(directory, jobName);
        ::close(directory);
        return opened;
    }
    const int fd =
        ::openat(directory, parts.back().c_str(),
                 O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    const int openError = errno;
    ::close(directory);
    if (fd < 0) return {-1, parts.back() + ": " + std::strerror(openError)};
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    const bool file = known && S_ISREG(info.st_mode) && info.st_nlink == 1 && ownedWell(info);
    const bool device = known && S_ISCHR(info.st_mode);
    if (!file && !device) {
        ::close(fd);
        return {-1, parts.back() + " is not a file of the server's own nor a device"};
    }
    // Writes wait for a slow device as PAPPL's own file devices do.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return {fd, {}};
}

bool openDevice(pappl_device_t* device, const char* deviceUri, const char* jobName) {
    if (const auto refused = fileDeviceRefusal(deviceUri, gFolder)) {
        papplDeviceError(device, "%s", refused->c_str());
        return false;
    }
    const std::string path = *uriPath(deviceUri);
    const std::string relative =
        path.size() > gFolder.size() ? path.substr(gFolder.size() + 1) : "";
    const Opened opened = openUnderFolder(relative, jobName);
    if (opened.fd < 0) {
        papplDeviceError(device, "file device %s: %s", path.c_str(), opened.problem.c_str());
        return false;
    }
    papplDeviceSetData(device, new int(opened.fd));
    return true;
}

void closeDevice(pappl_device_t* device) {
    auto* fd = static_cast<int*>(papplDeviceGetData(device));
    if (!fd) return;
    ::close(*fd);
    delete fd;
    papplDeviceSetData(device, nullptr);
}

ssize_t writeDevice(pappl_device_t* device, const void* buffer, size_t bytes) {
    const auto* fd = static_cast<const int*>(papplDeviceGetData(device));
    if (!fd) return -1;
    const auto* data = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < bytes) {
        const ssize_t written = ::write(*fd, data + done, bytes - done);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return -1;
        }
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

std::optional<std::string> fileDeviceRefusal(const std::string& uri, const std::string& folder) {
    const auto path = uriPath(uri);
    if (!path) return uri + " is not a file: URI";
    if (folder.empty()) {
        return "file devices are off: the server allows them only under a folder named with "
               "-o file-device-folder=DIR";
    }
    const bool under = *path == folder || (path->size() > folder.size() + 1 &&
                                           path->compare(0, folder.size(), folder) == 0 &&
                                           (*path)[folder.size()] == '/');
    if (!under) return "file device " + *path + " is not under the file-device-folder " + folder;
    if (*path != folder) {
        for (const std::string& part : components(path->substr(folder.size() + 1))) {
            if (part.empty() || part == "." || part == "..") {
                return "file device " + *path + " is not a plain path (., .. or //)";
            }
        }
    }
    return std::nullopt;
}

const std::string& allowedFileDeviceFolder() {
    return gFolder;
}

bool installFileDevices(const std::string& folder, std::string* error) {
    gFolder.clear();
    if (!folder.empty()) {
        std::string named = folder;
        while (named.size() > 1 && named.back() == '/') named.pop_back();
        struct stat info {};
        if (named == "/") {
            *error = "file-device-folder: '/' would make every file a device";
            return false;
        }
        if (named[0] != '/' || ::stat(named.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            *error = "file-device-folder: '" + folder + "' is not a folder (give an absolute path)";
            return false;
        }
        gFolder = named;
        gFolderOwner = info.st_uid;
    }
    papplDeviceAddScheme("file", PAPPL_DEVTYPE_FILE, nullptr, openDevice, closeDevice, nullptr,
                         writeDevice, nullptr, nullptr);
    return true;
}

}  // namespace app

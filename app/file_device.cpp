/*
 * Decides which file: URIs may be printer devices, and makes the missing file of an allowed one.
 * setFileDeviceFolder comes first: it leaves the checked folder and its owner in two globals that
 * the later checks read without a lock, so it has to run before other threads ask. deviceRefusal
 * judges the path's text through fileDeviceRefusal, then walks the components below the folder
 * with lstat, and passes a folder it ends on to noteFolderDevice. makeMissingFileDevice repeats
 * that whole check before it creates anything.
 */
#include "app/file_device.hpp"

#include <cups/http.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "app/file_scheme.hpp"

namespace app {

namespace {

// Empty while file devices are off. When set, it is absolute, is not "/" and has no trailing
// slash; the substr(size() + 1) calls below count on exactly one slash following it.
std::string gFolder;
uid_t gFolderOwner = 0;

// The path of a file: URI, without PAPPL's "?ext=" options; nothing when it is not one.
std::optional<std::string> uriPath(const std::string& uri) {
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    // HTTP_URI_CODING_ALL decodes percent escapes here, so "%2e%2e" reaches the component check as
    // "..". Statuses below OK are errors; the ones above it are only warnings and pass.
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri.c_str(), scheme, sizeof scheme, userpass,
                        sizeof userpass, host, sizeof host, &port, resource,
                        sizeof resource) < HTTP_URI_STATUS_OK ||
        std::strcmp(scheme, "file") != 0) {
        return std::nullopt;
    }
    std::string path = resource;
    if (const std::size_t query = path.find('?'); query != std::string::npos) path.resize(query);
    // A folder may be named with a slash at its end.
    if (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Splits at each slash and keeps empty parts: "a//b" gives "a", "" and "b", which is how a double
// slash gets noticed. min() turns npos into the end of the string, so the last part is taken too
// and start then passes size(), ending the loop.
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

// The folder belonged to the effective user when it was set, so the second test matters only if
// the effective user has changed since.
bool theServersOwn(const struct stat& info) {
    return info.st_uid == ::geteuid() || info.st_uid == gFolderOwner;
}

// Whether only the server's user can change what `folder` holds: the folder is its own and
// writable by no one else, and every folder above it either is writable by no one else or
// has the sticky bit (which keeps others from moving the server's entries in it).
std::optional<std::string> changeableByOthers(const std::string& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
    // The sticky bit does not help here as it does further up: others who may write in the folder
    // itself could still add entries to it.
    if (info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH))) {
        return folder + " may be changed by others than the server's user";
    }
    std::string above = folder;
    while (above.size() > 1) {
        // For /srv/out the loop tests /srv, then /. The cut drops the last slash as well, and
        // max() keeps one character, so the root is tested before the loop ends.
        above.resize(std::max<std::size_t>(above.find_last_of('/'), 1));
        struct stat parent {};
        if (::stat(above.c_str(), &parent) != 0) return above + ": " + std::strerror(errno);
        const bool othersWrite = (parent.st_mode & (S_IWGRP | S_IWOTH)) != 0;
        // A root-owned parent of mode 1777 passes and one of 0777 does not. The owner counts as
        // well as the mode, since an owner can change the mode at will.
        if ((othersWrite && !(parent.st_mode & S_ISVTX)) ||
            (parent.st_uid != 0 && parent.st_uid != ::geteuid())) {
            return above + " (above " + folder + ") may be changed by others";
        }
    }
    return std::nullopt;
}

}  // namespace

// Looks at text only and touches no file, so a path it lets through may still be missing or be a
// symbolic link.
std::optional<std::string> fileDeviceRefusal(const std::string& uri, const std::string& folder) {
    const auto path = uriPath(uri);
    if (!path) return uri + " is not a file: URI";
    if (folder.empty()) {
        return "file devices are off: the server allows them only under a folder named with "
               "-o file-device-folder=DIR";
    }
    // The slash after the prefix matters: with the folder /srv/out, /srv/out/a is under it and
    // /srv/outer is not, though both begin with the same eight characters.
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

bool setFileDeviceFolder(const std::string& folder, std::string* error) {
    // Cleared before the checks, so a failed call leaves file devices off instead of keeping the
    // earlier folder.
    gFolder.clear();
    if (folder.empty()) return true;
    std::string named = folder;
    while (named.size() > 1 && named.back() == '/') named.pop_back();
    // The loop above reduces "///" to "/", which is refused here with the root itself.
    if (named[0] != '/' || named == "/") {
        *error = "file-device-folder: '" + folder + "' is not an absolute path of a folder";
        return false;
    }
    if (const auto problem = changeableByOthers(named)) {
        *error = "file-device-folder: " + *problem;
        return false;
    }
    struct stat info {};
    ::stat(named.c_str(), &info);
    gFolder = named;
    gFolderOwner = info.st_uid;
    return true;
}

const std::string& fileDeviceFolder() {
    return gFolder;
}

std::optional<std::string> deviceRefusal(const std::string& uri) {
    if (uri.compare(0, 5, "file:") != 0) return std::nullopt;
    if (auto refused = fileDeviceRefusal(uri, gFolder)) return refused;
    const std::string path = *uriPath(uri);
    if (path == gFolder) {
        noteFolderDevice(path);
        return std::nullopt;
    }
    const std::vector<std::string> parts = components(path.substr(gFolder.size() + 1));
    std::string walked = gFolder;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        walked += "/" + parts[i];
        const bool last = i + 1 == parts.size();
        struct stat info {};
        if (::lstat(walked.c_str(), &info) != 0) {
            // The file is made when the printer is added, or by PAPPL when a job opens it.
            if (last && errno == ENOENT) return std::nullopt;
            return "file device " + walked + ": " + std::strerror(errno);
        }
        // lstat does not follow links, so a link is seen as itself at each step, before the walk
        // goes through it.
        if (S_ISLNK(info.st_mode)) return "file device " + walked + " is a symbolic link";
        if (S_ISDIR(info.st_mode)) {
            if (last) noteFolderDevice(walked);
            continue;
        }
        if (!last) return "file device " + walked + " is not a folder";
        // A character device is accepted whoever owns it; the owner and link tests below are for
        // regular files.
        if (S_ISCHR(info.st_mode)) return std::nullopt;
        // A second hard link would let jobs write into a file that also has a name elsewhere,
        // perhaps outside the folder.
        if (!S_ISREG(info.st_mode) || !theServersOwn(info) || info.st_nlink != 1) {
            return "file device " + walked +
                   " is a file of another owner, has other names, or is no plain file";
        }
    }
    return std::nullopt;
}

bool makeMissingFileDevice(const std::string& uri, std::string* error) {
    // True here does not mean the URI is allowed: a refused one also returns true, with `error`
    // untouched, and the caller learns the reason from deviceRefusal.
    if (uri.compare(0, 5, "file:") != 0 || deviceRefusal(uri)) return true;
    const std::string path = *uriPath(uri);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 || errno != ENOENT) return true;
    // A folder that is missing is not made: a printer's folder is the administrator's choice.
    if (const std::string named = uri.substr(0, uri.find('?')); named.back() == '/') return true;
    // With O_EXCL the call fails if anything, even a dangling link, has taken the name since the
    // lstat above, so an existing file is never opened here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        *error = "file device " + path + ": cannot make the file: " + std::strerror(errno);
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace app

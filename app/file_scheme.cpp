/*
 * Implements the file: scheme as open, close and write callbacks that share an OpenFile kept as
 * the device's data. openDevice chooses between a new file in a folder, appending to a regular
 * file and writing to a character device; writeDevice stops once the opened file has lost its last
 * name. gOpen tells lostFileOutput which devices carry an OpenFile, and gFolders keeps a vanished
 * folder from being replaced by a file. The mutex guards these two sets but not the OpenFile, so
 * one device must not be written and closed by two threads at once.
 */
#include "app/file_scheme.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>

namespace app {

namespace {

// Allocated by openDevice and deleted by closeDevice; in between the device's data pointer is its
// only owner.
struct OpenFile {
    int fd = -1;
    std::string path;
    bool lossReported = false;
};

// Not recursive: openDevice calls knownFolder and noteFolderDevice, which lock it themselves,
// before it takes the lock at its end.
std::mutex gLock;
std::set<const pappl_device_t*> gOpen;  // the devices open on this scheme
std::set<std::string> gFolders;         // file devices known to be folders

// Knows only folders noted since the process started; entries are never removed, so a path stays a
// folder here even while it is gone.
bool knownFolder(const std::string& path) {
    std::lock_guard hold(gLock);
    return gFolders.count(path) != 0;
}

// A job's name as a file name: no control, non-ASCII or '/' bytes.
std::string fileNameOf(const char* jobName) {
    std::string name = jobName && *jobName ? jobName : "untitled";
    for (char& c : name) {
        const auto byte = static_cast<unsigned char>(c);
        // Each byte is replaced on its own, so a two-byte UTF-8 letter becomes two underscores:
        // "Café/1" turns into "Caf___1".
        if (byte < ' ' || byte >= 0x7f || c == '/') c = '_';
    }
    return name;
}

std::optional<std::string> lossOf(const OpenFile& file) {
    struct stat info {};
    // Asks the descriptor, not the path: a link count of 0 means the last name is gone, even if a
    // new file has since taken it. A renamed file keeps its link and is not lost.
    if (::fstat(file.fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_nlink == 0) {
        return "the output file " + file.path +
               " was removed while the job printed: the job's output is lost";
    }
    return std::nullopt;
}

bool openDevice(pappl_device_t* device, const char* uri, const char* jobName) {
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, uri, scheme, sizeof scheme, userpass, sizeof userpass,
                        host, sizeof host, &port, resource, sizeof resource) < HTTP_URI_STATUS_OK) {
        papplDeviceError(device, "Bad file device URI '%s'.", uri);
        return false;
    }
    std::string path = resource, extension = "prn";
    if (const std::size_t query = path.find('?'); query != std::string::npos) {
        const std::string options = path.substr(query + 1);
        // "?ext=txt" gives the extension "txt". One with a slash is ignored and "prn" stays, since
        // it would otherwise change the folder the file lands in.
        if (options.compare(0, 4, "ext=") == 0 && options.find('/') == std::string::npos) {
            extension = options.substr(4);
        }
        path.resize(query);
    }
    // Noted before the slashes are stripped: a trailing slash declares a folder even when nothing
    // exists at the path.
    bool folder = path.size() > 1 && path.back() == '/';
    while (path.size() > 1 && path.back() == '/') path.pop_back();

    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (!exists && errno != ENOENT) {
        papplDeviceError(device, "Unable to open '%s': %s", path.c_str(), std::strerror(errno));
        return false;
    }
    // What is on disk decides when the path exists; the remembered folders count only when it does
    // not.
    folder = folder || (exists ? S_ISDIR(info.st_mode) : knownFolder(path));
    if (folder && !exists) {
        papplDeviceError(device, "The folder %s is gone: its jobs wait until it is back.",
                         path.c_str());
        return false;
    }
    std::string opened = path;
    int flags = O_WRONLY | O_CLOEXEC;
    if (folder) {
        // Reached when the URI ended in a slash but the path is a file or a device.
        if (!S_ISDIR(info.st_mode)) {
            papplDeviceError(device, "'%s' is not a folder.", path.c_str());
            return false;
        }
        noteFolderDevice(path);
        // A job named "report" sent to /srv/out writes /srv/out/report.prn; O_TRUNC starts that
        // file anew if it exists.
        opened = path + "/" + fileNameOf(jobName) + "." + extension;
        flags |= O_CREAT | O_TRUNC;
    } else if (!exists || S_ISREG(info.st_mode)) {
        flags |= O_CREAT | O_APPEND;
    } else if (!S_ISCHR(info.st_mode)) {
        papplDeviceError(device, "'%s' is no file, folder or character device.", path.c_str());
        return false;
    }
    // A serial printer's terminal must not become the server's controlling terminal.
    if (exists && S_ISCHR(info.st_mode)) flags |= O_NOCTTY;
    // The server's umask decides the mode of a file made here.
    const int fd = ::open(opened.c_str(), flags, 0666);
    if (fd < 0) {
        papplDeviceError(device, "Unable to open '%s': %s", opened.c_str(), std::strerror(errno));
        return false;
    }
    // The data is set before the device enters gOpen, so whoever finds it in the set also finds
    // its OpenFile.
    auto* file = new OpenFile{fd, opened, false};
    papplDeviceSetData(device, file);
    std::lock_guard hold(gLock);
    gOpen.insert(device);
    return true;
}

void closeDevice(pappl_device_t* device) {
    {
        std::lock_guard hold(gLock);
        // Leaves the set before the OpenFile is deleted, so later lostFileOutput calls return
        // before they read the data.
        gOpen.erase(device);
    }
    auto* file = static_cast<OpenFile*>(papplDeviceGetData(device));
    if (!file) return;
    ::close(file->fd);
    delete file;
    papplDeviceSetData(device, nullptr);
}

ssize_t writeDevice(pappl_device_t* device, const void* buffer, std::size_t bytes) {
    auto* file = static_cast<OpenFile*>(papplDeviceGetData(device));
    if (!file) return -1;
    // Checked at each call because writes to a removed file still succeed. The loss is reported
    // once per open, but each later write fails too.
    if (const auto lost = lossOf(*file)) {
        if (!file->lossReported) papplDeviceError(device, "%s", lost->c_str());
        file->lossReported = true;
        return -1;
    }
    const auto* bytesLeft = static_cast<const char*>(buffer);
    std::size_t done = 0;
    // write() may take only part of the buffer, so the loop goes on from there; the caller gets
    // the full count or -1.
    while (done < bytes) {
        const ssize_t written = ::write(file->fd, bytesLeft + done, bytes - done);
        if (written < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            papplDeviceError(device, "Unable to write to '%s': %s", file->path.c_str(),
                             std::strerror(errno));
            return -1;
        }
        done += static_cast<std::size_t>(written);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

std::optional<std::string> lostFileOutput(pappl_device_t* device) {
    {
        std::lock_guard hold(gLock);
        // A device of another scheme holds data of another type, which must not be cast to
        // OpenFile; membership in gOpen rules that out.
        if (!device || gOpen.count(device) == 0) return std::nullopt;
    }
    const auto* file = static_cast<const OpenFile*>(papplDeviceGetData(device));
    return file ? lossOf(*file) : std::nullopt;
}

void noteFolderDevice(const std::string& path) {
    std::lock_guard hold(gLock);
    gFolders.insert(path);
}

}  // namespace app

// PAPPL adds its file scheme through this the first time it needs its device schemes; the
// server program's takes its place.
extern "C" void _papplDeviceAddFileScheme(void) {
    // The null callbacks are listing, reading, status and device ID, which this scheme does not
    // offer.
    papplDeviceAddScheme("file", PAPPL_DEVTYPE_FILE, nullptr, app::openDevice, app::closeDevice,
                         nullptr, app::writeDevice, nullptr, nullptr);
}

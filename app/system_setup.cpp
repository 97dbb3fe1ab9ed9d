/*
 * Turns the server's command-line options into a configured PAPPL system, or returns null after a
 * message on standard error when a value is refused. Options that need no system, such as the
 * port, timeouts and spool folder, are checked first; from papplSystemCreate on, a failure must
 * also delete the system. The later steps depend on their order: drivers and connection limits are
 * set, then the saved printers are loaded, then unfinished jobs are queued again, and only then
 * does background saving begin.
 */
#include "app/system_setup.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/access_control.hpp"
#include "app/app_names.hpp"
#include "app/dnssd_presence.hpp"
#include "app/document_formats.hpp"
#include "app/file_device.hpp"
#include "app/kept_printers.hpp"
#include "app/printer_lanes.hpp"
#include "app/profile_driver.hpp"
#include "app/raster_callbacks.hpp"
#include "app/server_stop.hpp"
#include "app/socket_send_buffer.hpp"
#include "app/state_saver.hpp"

namespace app {

namespace {

const char* option(const char* name, int count, cups_option_t* options) {
    return cupsGetOption(name, count, options);
}

// A missing value and an unknown word both give the warning level, and so does "warn" itself,
// which has no test of its own and reaches the last line.
pappl_loglevel_t logLevel(const char* value) {
    if (!value) return PAPPL_LOGLEVEL_WARN;
    const std::string level = value;
    if (level == "fatal") return PAPPL_LOGLEVEL_FATAL;
    if (level == "error") return PAPPL_LOGLEVEL_ERROR;
    if (level == "info") return PAPPL_LOGLEVEL_INFO;
    if (level == "debug") return PAPPL_LOGLEVEL_DEBUG;
    return PAPPL_LOGLEVEL_WARN;
}

// PAPPL's server options, a comma-separated list, on top of PAPPL's defaults (several
// printers, web pages, TLS for them); "none" starts from nothing.
pappl_soptions_t serverOptions(const char* value) {
    // Kept as a plain unsigned so that bits can be set and cleared freely, and cast back to
    // PAPPL's enum on return.
    unsigned options =
        PAPPL_SOPTIONS_MULTI_QUEUE | PAPPL_SOPTIONS_WEB_INTERFACE | PAPPL_SOPTIONS_WEB_TLS;
    if (!value) return static_cast<pappl_soptions_t>(options);
    struct Named {
        const char* name;
        unsigned bit;
    };
    static constexpr Named kNamed[] = {
        {"dnssd-host", PAPPL_SOPTIONS_DNSSD_HOST},     {"raw-socket", PAPPL_SOPTIONS_RAW_SOCKET},
        {"usb-printer", PAPPL_SOPTIONS_USB_PRINTER},   {"web-log", PAPPL_SOPTIONS_WEB_LOG},
        {"web-network", PAPPL_SOPTIONS_WEB_NETWORK},   {"web-remote", PAPPL_SOPTIONS_WEB_REMOTE},
        {"web-security", PAPPL_SOPTIONS_WEB_SECURITY},
    };
    std::string list = value;
    std::size_t start = 0;
    // Names apply from left to right, so "none,web-log" leaves only the web log, while
    // "web-log,none" leaves nothing. In the first, start 0 and end 4 give "none", then start 5 and
    // end 12 give "web-log", and start 13 passes the size of 12 and ends the loop. An empty piece
    // matches no name and changes nothing.
    while (start <= list.size()) {
        // When no comma is left, find returns npos, which min brings down to the length of the
        // list.
        const std::size_t end = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, end - start);
        if (name == "none") options = PAPPL_SOPTIONS_NONE;
        if (name == "no-multi-queue") options &= ~unsigned{PAPPL_SOPTIONS_MULTI_QUEUE};
        if (name == "no-web-interface") options &= ~unsigned{PAPPL_SOPTIONS_WEB_INTERFACE};
        if (name == "no-tls") {
            // Both bits change together, so that the result does not ask for TLS on the web pages
            // while TLS is off.
            options = (options | PAPPL_SOPTIONS_NO_TLS) & ~unsigned{PAPPL_SOPTIONS_WEB_TLS};
        }
        for (const Named& named : kNamed) {
            if (name == named.name) options |= named.bit;
        }
        start = end + 1;
    }
    return static_cast<pappl_soptions_t>(options);
}

// The default place of a per-user or system-wide file: in $SNAP_COMMON when it is set (the
// folder that gives a server its socket gives it its state and spool too, so that a second
// server shares nothing with the first unless told to), else under /var as root, else under
// $XDG_CONFIG_HOME or ~/.config.
std::string defaultPath(const std::string& rootPath, const std::string& userName) {
    // A variable that is set but empty counts as unset, here and for the two below. With
    // SNAP_COMMON=/srv/a and the name p.state the result is /srv/a/p.state, even for root.
    if (const char* common = std::getenv("SNAP_COMMON"); common && *common) {
        return std::string(common) + "/" + userName;
    }
    if (getuid() == 0) return rootPath;
    std::string folder;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config) {
        folder = config;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        folder = std::string(home) + "/.config";
    } else {
        folder = "/tmp";
    }
    ::mkdir(folder.c_str(), 0700);
    return folder + "/" + userName;
}

// Option `name` as a number of seconds from 1 to 3600 in `seconds`, 0 when it is not given;
// false, said on standard error, when it is not such a number.
bool secondsOption(const char* name, int count, cups_option_t* options, long* seconds) {
    *seconds = 0;
    const char* value = option(name, count, options);
    if (!value) return true;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    const long parsed = std::strtol(value, &end, 10);
    // The whole text must be the number: "90s" stops at the s and is refused. An empty value
    // parses as 0 and falls to the lower bound, so 0 in the result can only mean that the option
    // was not given.
    if (errno != 0 || *end != '\0' || parsed < 1 || parsed > 3600) {
        std::fprintf(stderr, "%s: %s: '%s' is not a number of seconds (1 to 3600)\n", kAppName,
                     name, value);
        return false;
    }
    *seconds = parsed;
    return true;
}

}  // namespace

pappl_system_t* createSystem(int count, cups_option_t* options, void* context) {
    int port = 0;
    if (const char* value = option("server-port", count, options)) {
        char* end = nullptr;
        errno = 0;
        const long parsed = std::strtol(value, &end, 10);
        if (errno != 0 || *end != '\0' || parsed < 0 || parsed > 65535) {
            std::fprintf(stderr, "%s: server-port: '%s' is not a port number (0 to 65535)\n",
                         kAppName, value);
            return nullptr;
        }
        // The range check above makes this narrowing lossless. Without the option the port stays
        // 0, which leaves the choice to PAPPL.
        port = static_cast<int>(parsed);
    }
    // Spool, state and device files are the server's own: no one else reads a job.
    ::umask(077);
    long seconds = 0;
    if (!secondsOption("document-timeout", count, options, &seconds)) return nullptr;
    // Zero means the option was absent, and the timeout already in force stays; for the device
    // timeout below that is kDefaultDeviceTimeout, 300 seconds.
    if (seconds > 0) setDocumentTimeout(static_cast<double>(seconds));
    if (!secondsOption("device-timeout", count, options, &seconds)) return nullptr;
    if (seconds > 0) setDeviceTimeout(static_cast<int>(seconds));
    std::string spool;
    if (const char* value = option("spool-directory", count, options)) {
        spool = value;
    } else {
        spool = defaultPath(std::string("/var/spool/") + kAppName, std::string(kAppName) + ".d");
    }
    // A folder left from an earlier run is fine, but its mode may be wider, so chmod brings a 0755
    // folder back to 0700. It fails when the folder belongs to another user, and the server then
    // does not start.
    if ((::mkdir(spool.c_str(), 0700) != 0 && errno != EEXIST) ||
        ::chmod(spool.c_str(), 0700) != 0) {
        std::fprintf(stderr, "%s: spool-directory: cannot make '%s' the server's own: %s\n",
                     kAppName, spool.c_str(), std::strerror(errno));
        return nullptr;
    }
    const char* logFile = option("log-file", count, options);
    pappl_system_t* system = papplSystemCreate(
        serverOptions(option("server-options", count, options)), kAppName, port,
        "_print,_universal", spool.c_str(), logFile ? logFile : "-",
        logLevel(option("log-level", count, options)), option("auth-service", count, options),
        /*tls_only=*/false);
    if (!system) return nullptr;
    std::string fileError;
    const char* fileFolder = option("file-device-folder", count, options);
    if (!setFileDeviceFolder(fileFolder ? fileFolder : "", &fileError)) {
        std::fprintf(stderr, "%s: %s\n", kAppName, fileError.c_str());
        // This delete goes through the program's own papplSystemDelete, which saves nothing here
        // because background saving has not been set up yet.
        papplSystemDelete(system);
        return nullptr;
    }

    AccessSettings access;
    if (const char* group = option("admin-group", count, options)) access.adminGroup = group;
    // Checked after the option is applied, because an option given with an empty value replaces
    // the default in AccessSettings.
    if (access.adminGroup.empty()) {
        std::fprintf(stderr, "%s: admin-group: name a group (root administers in any case)\n",
                     kAppName);
        papplSystemDelete(system);
        return nullptr;
    }
    // The same option was handed to papplSystemCreate above; the access control gets its own copy
    // of the setting.
    if (const char* service = option("auth-service", count, options)) access.authService = service;
    installAccessControl(system, access);
    holdStopSignals();
    // Loopback unless told otherwise: "-o listen-hostname=*" serves the network.
    const char* listen = option("listen-hostname", count, options);
    if (!listen) listen = "localhost";
    if (std::strcmp(listen, "localhost") == 0) papplSystemSetHostName(system, "localhost");
    // PAPPL takes a null name as every address, so "*" is translated rather than passed on as a
    // host name.
    if (!papplSystemAddListeners(system, std::strcmp(listen, "*") == 0 ? nullptr : listen)) {
        std::fprintf(stderr, "%s: listen-hostname: cannot listen on '%s' port %d\n", kAppName,
                     listen, port);
        papplSystemDelete(system);
        return nullptr;
    }
    papplSystemSetFooterHTML(system, "pinprint: ESC/P dot-matrix printers");
    // The drivers must be known before the saved printers are made again.
    auto& drivers = *static_cast<std::vector<pappl_pr_driver_t>*>(context);
    papplSystemSetPrinterDrivers(system, static_cast<int>(drivers.size()), drivers.data(), nullptr,
                                 nullptr, driverCallback, nullptr);
    addDocumentFilters(system);
    // Limits apply only to connections made after this call, so it comes before the saved printers
    // are loaded and can open their devices.
    limitPrinterSendBuffers();

    static std::string stateFile;
    const char* state = option("state-file", count, options);
    const std::string stateName = std::string(kAppName) + ".state";
    stateFile = state ? state : defaultPath("/var/lib/" + stateName, stateName);
    // Loading comes before saveStateInBackground, which needs the printers to exist to pause them
    // again, and whose callbacks would otherwise ask for saves of a half-loaded state.
    loadStateKeepingRefused(system, stateFile);
    requeueUnfinishedJobs(system);
    if (!dnssdDaemonRunning()) {
        // Said once here, instead of an error for every registration PAPPL would try.
        papplLog(system, PAPPL_LOGLEVEL_WARN,
                 "DNS-SD is off: avahi-daemon is not running, so clients find the printers "
                 "by their URI only.");
        // A null name turns off DNS-SD registration for the system.
        papplSystemSetDNSSDName(system, nullptr);
    }
    saveStateInBackground(system, stateFile);
    stopPromptly(system);
    return system;
}

}  // namespace app

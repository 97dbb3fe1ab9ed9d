#include "app/access_control.hpp"

#include <dlfcn.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "app/access_policy.hpp"
#include "app/file_device.hpp"
#include "app/pam_login.hpp"
#include "app/peer_credentials.hpp"

namespace app {

namespace {

// A refused request carries this operation instead of its own, so that PAPPL hands it to
// the operation callback, which answers with the refusal.
constexpr auto kRefusedOperation = static_cast<ipp_op_t>(0x7ffe);

pappl_system_t* gSystem = nullptr;
AccessSettings gSettings;
std::optional<gid_t> gAdminGroup;
std::atomic<bool> gInstalled{false};
// PAPPL reads and answers each request on its connection's own thread.
thread_local std::optional<Refusal> tRefusal;

const char* requestingUser(ipp_t* request) {
    const char* user =
        ippGetString(ippFindAttribute(request, "requesting-user-name", IPP_TAG_NAME), 0, nullptr);
    return user ? user : "";
}

// Replaces requesting-user-name with `user`, adding it to the operation attributes where
// the request has none (the attributes of later groups move behind it).
void setRequestingUser(ipp_t* request, const std::string& user) {
    ipp_attribute_t* named = ippFindAttribute(request, "requesting-user-name", IPP_TAG_ZERO);
    if (named && ippGetGroupTag(named) == IPP_TAG_OPERATION &&
        (ippGetValueTag(named) == IPP_TAG_NAME || ippGetValueTag(named) == IPP_TAG_NAMELANG)) {
        if (ippGetCount(named) > 1) ippDeleteValues(request, &named, 1, ippGetCount(named) - 1);
        ippSetString(request, &named, 0, user.c_str());
        return;
    }
    std::vector<ipp_attribute_t*> later;
    for (ipp_attribute_t* a = ippFirstAttribute(request); a; a = ippNextAttribute(request)) {
        // A separator between two groups of one tag cannot be moved: such a request keeps
        // what it had, and PAPPL takes it for a guest's.
        if (ippGetGroupTag(a) == IPP_TAG_ZERO) return;
        if (ippGetGroupTag(a) != IPP_TAG_OPERATION) later.push_back(a);
    }
    if (named) ippDeleteAttribute(request, named);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
                 user.c_str());
    for (ipp_attribute_t* a : later) {
        ippCopyAttribute(request, a, 0);
        ippDeleteAttribute(request, a);
    }
}

std::optional<std::string> ownerOf(pappl_job_t* job) {
    if (!job) return std::nullopt;
    const char* owner = papplJobGetUsername(job);
    return std::string(owner ? owner : "");
}

// The owner of the job a request names, found as PAPPL finds it: the printer of
// printer-uri and the job of job-id, else the job of job-uri.
std::optional<std::string> jobOwner(ipp_t* request) {
    if (ippFindAttribute(request, "system-uri", IPP_TAG_URI)) return std::nullopt;
    ipp_attribute_t* uri = ippFindAttribute(request, "printer-uri", IPP_TAG_URI);
    const bool jobUri = uri == nullptr;
    if (jobUri) uri = ippFindAttribute(request, "job-uri", IPP_TAG_URI);
    if (!uri) return std::nullopt;
    char scheme[32], userpass[256], host[256], resource[1024];
    int port = 0;
    if (httpSeparateURI(HTTP_URI_CODING_ALL, ippGetString(uri, 0, nullptr), scheme, sizeof scheme,
                        userpass, sizeof userpass, host, sizeof host, &port, resource,
                        sizeof resource) < HTTP_URI_STATUS_OK) {
        return std::nullopt;
    }
    pappl_printer_t* printer = papplSystemFindPrinter(gSystem, resource, 0, nullptr);
    if (!printer) return std::nullopt;
    int id = 0;
    if (jobUri) {
        const char* slash = std::strrchr(resource, '/');
        id = slash ? std::atoi(slash + 1) : 0;
    } else {
        id = ippGetInteger(ippFindAttribute(request, "job-id", IPP_TAG_INTEGER), 0);
    }
    return id > 0 ? ownerOf(papplPrinterFindJob(printer, id)) : std::nullopt;
}

bool isDomainSocket(int fd) {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 &&
           address.ss_family == AF_LOCAL;
}

void refuse(ipp_t* request, Refusal refusal) {
    tRefusal = std::move(refusal);
    ippSetOperation(request, kRefusedOperation);
}

// Create-Printer's device: a file: device only where the file-device folder allows it.
std::optional<Refusal> createRefusal(ipp_t* request) {
    for (const char* name : {"smi55357-device-uri", "device-uri"}) {
        const char* uri = ippGetString(ippFindAttribute(request, name, IPP_TAG_URI), 0, nullptr);
        if (!uri) continue;
        if (auto why = deviceRefusal(uri)) {
            return Refusal{IPP_STATUS_ERROR_ATTRIBUTES_OR_VALUES, *why};
        }
    }
    return std::nullopt;
}

bool answerRefusal(pappl_client_t* client, void* /*data*/) {
    if (!tRefusal) return false;
    papplClientRespondIPP(client, tRefusal->status, "%s", tRefusal->message.c_str());
    tRefusal.reset();
    return true;
}

// Whether the connection's current request is an IPP request (rather than a web page).
bool isIppRequest(pappl_client_t* client) {
    const char* type = httpGetField(papplClientGetHTTP(client), HTTP_FIELD_CONTENT_TYPE);
    return papplClientGetRequest(client) && type && std::strcmp(type, "application/ipp") == 0;
}

// PAPPL asks this only for TCP clients (domain-socket clients it lets through, after the
// screen has judged them): with the admin group for administration, the web settings pages
// and any job that is not the logged-in user's own (over TCP without a login, every job),
// and with the print group for printing, which is open. An IPP request needs an
// administrator's login only where the policy says so: a job named by the requester's own
// name stays theirs.
http_status_t authorize(pappl_client_t* client, const char* group, gid_t /*groupId*/,
                        void* /*data*/) {
    if (isIppRequest(client)) {
        ipp_t* request = papplClientGetRequest(client);
        if (!needsAdministrator(ippGetOperation(request), requestingUser(request),
                                ownerOf(papplClientGetJob(client)))) {
            return HTTP_STATUS_CONTINUE;
        }
    } else if (!group || !*group || gSettings.adminGroup != group) {
        return HTTP_STATUS_CONTINUE;
    }
    if (gSettings.authService.empty()) return HTTP_STATUS_FORBIDDEN;
    const auto credentials =
        basicCredentials(httpGetField(papplClientGetHTTP(client), HTTP_FIELD_AUTHORIZATION));
    if (!credentials ||
        !pamAccepts(gSettings.authService, *credentials, papplClientGetHostName(client))) {
        return HTTP_STATUS_UNAUTHORIZED;
    }
    if (!userIsAdministrator(credentials->user, gAdminGroup)) {
        papplLogClient(client, PAPPL_LOGLEVEL_WARN, "%s logged in but is no administrator.",
                       credentials->user.c_str());
        return HTTP_STATUS_FORBIDDEN;
    }
    return HTTP_STATUS_CONTINUE;
}

}  // namespace

void installAccessControl(pappl_system_t* system, const AccessSettings& settings) {
    gSystem = system;
    gSettings = settings;
    // A group that does not exist has no members: then only root administers.
    gAdminGroup = groupId(settings.adminGroup);
    papplSystemSetAdminGroup(system, settings.adminGroup.c_str());
    papplSystemSetAuthCallback(system, "Basic", authorize, nullptr);
    papplSystemSetOperationCallback(system, answerRefusal, nullptr);
    gInstalled = true;
}

void screenRequest(http_t* http, ipp_t* request) {
    tRefusal.reset();
    if (!gInstalled || !http || !request) return;
    const ipp_op_t operation = ippGetOperation(request);
    Requester requester;
    const int fd = httpGetFd(http);
    requester.local = isDomainSocket(fd);
    if (requester.local) {
        // A peer the kernel cannot name is no one's: it may do what anyone may.
        const auto peer = peerCredentials(fd);
        requester.user = peer ? userName(peer->uid) : "an unknown user";
        requester.administrator = peer && isAdministrator(*peer, gAdminGroup);
        setRequestingUser(request, requester.user);
    } else {
        requester.user = requestingUser(request);
    }
    const auto owner = accessFor(operation) == Access::owner ? jobOwner(request) : std::nullopt;
    if (auto refusal = refusalFor(operation, requester, owner, !gSettings.authService.empty())) {
        refuse(request, std::move(*refusal));
        return;
    }
    if (operation == IPP_OP_CREATE_PRINTER) {
        if (auto refusal = createRefusal(request)) refuse(request, std::move(*refusal));
    }
}

}  // namespace app

// Every settings page of PAPPL's web interface asks this before it shows or changes
// anything. PAPPL lets every domain-socket client through, and libcups makes that socket
// one that every local user may connect to: there, as for IPP, the kernel's word on the
// peer decides, and a user who does not administer gets 403, as over TCP without a login.
extern "C" bool papplClientHTMLAuthorize(pappl_client_t* client) {
    using Authorize = bool (*)(pappl_client_t*);
    static const auto library =
        reinterpret_cast<Authorize>(::dlsym(RTLD_NEXT, "papplClientHTMLAuthorize"));
    const int fd = client ? httpGetFd(papplClientGetHTTP(client)) : -1;
    if (app::gInstalled && fd >= 0 && app::isDomainSocket(fd)) {
        const auto peer = app::peerCredentials(fd);
        if (!peer || !app::isAdministrator(*peer, app::gAdminGroup)) {
            papplLogClient(client, PAPPL_LOGLEVEL_WARN, "%s may not see the settings pages.",
                           peer ? app::userName(peer->uid).c_str() : "An unknown user");
            papplClientRespond(client, HTTP_STATUS_FORBIDDEN, nullptr, nullptr, 0, 0);
            return false;
        }
    }
    return library && library(client);
}

// Who may do what with the printer application. Printing and reading status are open to
// every client; a job is its owner's to cancel, hold, release or read back; everything that
// changes printers or the system (create, delete, set attributes, pause, shut down, find
// devices, any operation this list does not know) is an administrator's. The decision is a
// pure function of the operation, the requester and the job's owner.
#pragma once

#include <cups/ipp.h>

#include <optional>
#include <string>

namespace app {

enum class Access {
    open,           // anyone
    owner,          // the job's owner or an administrator
    administrator,  // root or a member of the admin group
};

Access accessFor(ipp_op_t operation);

struct Requester {
    // Over the domain socket the user is known from the peer's credentials; over TCP it is
    // only what the request says (requesting-user-name) until a login proves more.
    bool local = false;
    bool administrator = false;  // local only: root, the server's user or the admin group
    std::string user;
};

struct Refusal {
    ipp_status_t status;
    std::string message;
};

// Nothing when the request may go on. Over TCP a right that needs an administrator is for
// the login (PAM) to grant, so the request goes on when `loginConfigured`; without one it
// is refused as not authorized. `jobOwner` is the owner of the job the request names, when
// it names one that exists.
std::optional<Refusal> refusalFor(ipp_op_t operation, const Requester& requester,
                                  const std::optional<std::string>& jobOwner, bool loginConfigured);

// Whether a request needs an administrator: the operation is an administrator's, or it
// touches another user's job.
bool needsAdministrator(ipp_op_t operation, const std::string& requestingUser,
                        const std::optional<std::string>& jobOwner);

}  // namespace app

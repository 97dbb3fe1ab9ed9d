/*
 * Sorts IPP operations into three levels of access and turns a level, a requester and a job's
 * owner into a refusal or nothing. accessFor gives the level, needsAdministrator weighs it against
 * the owner, and refusalFor adds how the requester connected and words the message. No state is
 * kept, so the screening and PAPPL's later authorization callback can both ask and agree.
 */
#include "app/access_policy.hpp"

namespace app {

Access accessFor(ipp_op_t operation) {
    switch (operation) {
        case IPP_OP_PRINT_JOB:
        case IPP_OP_VALIDATE_JOB:
        case IPP_OP_CREATE_JOB:
        case IPP_OP_VALIDATE_DOCUMENT:
        case IPP_OP_GET_JOB_ATTRIBUTES:
        case IPP_OP_GET_JOBS:
        case IPP_OP_GET_PRINTER_ATTRIBUTES:
        case IPP_OP_GET_PRINTER_SUPPORTED_VALUES:
        case IPP_OP_GET_PRINTERS:
        case IPP_OP_GET_SYSTEM_ATTRIBUTES:
        case IPP_OP_GET_SYSTEM_SUPPORTED_VALUES:
        case IPP_OP_CUPS_GET_DEFAULT:
        case IPP_OP_CUPS_GET_PRINTERS:
        case IPP_OP_IDENTIFY_PRINTER:
        // Cancels only the requester's own jobs: the requester's name is the one checked.
        case IPP_OP_CANCEL_MY_JOBS:
        case IPP_OP_CREATE_PRINTER_SUBSCRIPTIONS:
        case IPP_OP_CREATE_JOB_SUBSCRIPTIONS:
        case IPP_OP_CREATE_SYSTEM_SUBSCRIPTIONS:
        case IPP_OP_GET_SUBSCRIPTION_ATTRIBUTES:
        case IPP_OP_GET_SUBSCRIPTIONS:
        case IPP_OP_RENEW_SUBSCRIPTION:
        case IPP_OP_CANCEL_SUBSCRIPTION:
        case IPP_OP_GET_NOTIFICATIONS:
            return Access::open;
        case IPP_OP_SEND_DOCUMENT:
        case IPP_OP_CLOSE_JOB:
        case IPP_OP_CANCEL_JOB:
        case IPP_OP_HOLD_JOB:
        case IPP_OP_RELEASE_JOB:
        case IPP_OP_SET_JOB_ATTRIBUTES:
        case IPP_OP_CANCEL_DOCUMENT:
        case IPP_OP_GET_DOCUMENT_ATTRIBUTES:
        case IPP_OP_GET_DOCUMENTS:
        case IPP_OP_FETCH_DOCUMENT:
        case IPP_OP_CUPS_GET_DOCUMENT:
            return Access::owner;
        // An operation not listed above falls here, so a new one stays closed to ordinary users
        // until it is given a case.
        default:
            return Access::administrator;
    }
}

bool needsAdministrator(ipp_op_t operation, const std::string& requestingUser,
                        const std::optional<std::string>& jobOwner) {
    switch (accessFor(operation)) {
        case Access::open:
            return false;
        case Access::owner:
            // Without a known owner there is no one to compare with, and the request passes. With
            // owner "u1", requester "u1" gets false and "u2" gets true.
            return jobOwner && *jobOwner != requestingUser;
        case Access::administrator:
            return true;
    }
    return true;
}

std::optional<Refusal> refusalFor(ipp_op_t operation, const Requester& requester,
                                  const std::optional<std::string>& jobOwner,
                                  bool loginConfigured) {
    if (!needsAdministrator(operation, requester.user, jobOwner)) return std::nullopt;
    if (requester.local && requester.administrator) return std::nullopt;
    // Returning nothing here is no grant: authorize() calls needsAdministrator again and asks for
    // the credentials.
    if (!requester.local && loginConfigured) return std::nullopt;  // the login decides
    // Dereferencing jobOwner relies on the first check: for an owner's operation,
    // needsAdministrator is true only when there is an owner.
    const std::string who = accessFor(operation) == Access::owner
                                ? "the job's owner (" + *jobOwner + "), root and the admin group"
                                : std::string("root and the admin group");
    // For u2 cancelling u1's job locally: "Cancel-Job is for the job's owner (u1), root and the
    // admin group, not u2".
    std::string message = std::string(ippOpString(operation)) + " is for " + who;
    if (requester.local) {
        return Refusal{IPP_STATUS_ERROR_FORBIDDEN, message + ", not " + requester.user};
    }
    return Refusal{IPP_STATUS_ERROR_NOT_AUTHORIZED,
                   message + "; over TCP that needs a login, and this server has no auth-service"};
}

}  // namespace app

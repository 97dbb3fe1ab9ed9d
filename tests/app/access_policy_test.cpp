// Who may do what: the decision alone, for each kind of requester.
#include "app/access_policy.hpp"

#include <gtest/gtest.h>
#include <pappl/base.h>

#include <optional>
#include <string>

namespace {

using app::Requester;

// Stands for no refusal, so that a table row can hold it beside the error statuses.
constexpr int kAllowed = 0;
const Requester kLocalUser{true, false, "alice"};
const Requester kLocalAdmin{true, true, "root"};
// Has the same name as kLocalUser, so one owner in a row tests ownership over both routes, and a
// different result can come just from how the requester is connected.
const Requester kNetworkUser{false, false, "alice"};

// Flattens the optional refusal into one number to compare; the message is left to the second
// test.
int decide(ipp_op_t operation, const Requester& requester, const std::optional<std::string>& owner,
           bool login = false) {
    const auto refusal = app::refusalFor(operation, requester, owner, login);
    return refusal ? refusal->status : kAllowed;
}

// Each row holds four expected results: one for each requester without a login service, and one
// for the network user again with it.
TEST(AccessPolicy, PrintingAndStatusAreOpenJobsAreTheirOwnersAndTheRestIsForAdministrators) {
    struct Case {
        ipp_op_t operation;
        std::optional<std::string> owner;
        int localUser, localAdmin, networkUser, networkWithLogin;
    };
    // The two refusals differ by route: a local user is already known and is forbidden, while a
    // network user without a login is told that authorization is lacking.
    constexpr int forbidden = IPP_STATUS_ERROR_FORBIDDEN;
    constexpr int unauthorized = IPP_STATUS_ERROR_NOT_AUTHORIZED;
    const Case cases[] = {
        {IPP_OP_PRINT_JOB, std::nullopt, kAllowed, kAllowed, kAllowed, kAllowed},
        {IPP_OP_GET_JOBS, std::nullopt, kAllowed, kAllowed, kAllowed, kAllowed},
        {IPP_OP_IDENTIFY_PRINTER, std::nullopt, kAllowed, kAllowed, kAllowed, kAllowed},
        {IPP_OP_CANCEL_MY_JOBS, std::nullopt, kAllowed, kAllowed, kAllowed, kAllowed},
        // One's own job, another's, and a job that is not there (PAPPL says so).
        {IPP_OP_CANCEL_JOB, "alice", kAllowed, kAllowed, kAllowed, kAllowed},
        {IPP_OP_CANCEL_JOB, "bob", forbidden, kAllowed, unauthorized, kAllowed},
        {IPP_OP_RELEASE_JOB, "bob", forbidden, kAllowed, unauthorized, kAllowed},
        {IPP_OP_SEND_DOCUMENT, "bob", forbidden, kAllowed, unauthorized, kAllowed},
        {IPP_OP_CANCEL_JOB, std::nullopt, kAllowed, kAllowed, kAllowed, kAllowed},
        // With a login the decision is the login's (PAPPL's authentication callback).
        {IPP_OP_CREATE_PRINTER, std::nullopt, forbidden, kAllowed, unauthorized, kAllowed},
        {IPP_OP_SHUTDOWN_ALL_PRINTERS, std::nullopt, forbidden, kAllowed, unauthorized, kAllowed},
        {IPP_OP_PAPPL_FIND_DEVICES, std::nullopt, forbidden, kAllowed, unauthorized, kAllowed},
        // An operation no one listed is an administrator's.
        {static_cast<ipp_op_t>(0x7ffe), std::nullopt, forbidden, kAllowed, unauthorized, kAllowed},
    };
    for (const Case& c : cases) {
        // All rows share the same four checks, so the trace names the operation and owner of the
        // row that failed, with "-" for no owner.
        SCOPED_TRACE(std::string(ippOpString(c.operation)) + " of " + c.owner.value_or("-"));
        EXPECT_EQ(decide(c.operation, kLocalUser, c.owner), c.localUser);
        EXPECT_EQ(decide(c.operation, kLocalAdmin, c.owner), c.localAdmin);
        EXPECT_EQ(decide(c.operation, kNetworkUser, c.owner), c.networkUser);
        // The same network user, with the login flag set: rows that expect unauthorized above
        // expect to be allowed here.
        EXPECT_EQ(decide(c.operation, kNetworkUser, c.owner, true), c.networkWithLogin);
    }
}

TEST(AccessPolicy, ARefusalSaysWhatWasAskedAndWhoMayDoIt) {
    // The message is compared whole, since it must name the operation, the job's owner and the
    // user who was refused.
    EXPECT_EQ(app::refusalFor(IPP_OP_CANCEL_JOB, kLocalUser, "bob", false)->message,
              "Cancel-Job is for the job's owner (bob), root and the admin group, not alice");
    // With no owner the message names just the administrators, and for a network user it adds why
    // a login cannot help here.
    EXPECT_EQ(app::refusalFor(IPP_OP_DELETE_PRINTER, kNetworkUser, std::nullopt, false)->message,
              "Delete-Printer is for root and the admin group; over TCP that needs a login, and "
              "this server has no auth-service");
}

}  // namespace

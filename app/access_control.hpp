// The printer application's access control on PAPPL: each IPP request is screened as soon as
// it has been read (app/request_screen.cpp), before PAPPL acts on it, against
// app/access_policy. Over the domain socket the requester is the connected process's user
// (its requesting-user-name is replaced by that name, so that jobs belong to who sent
// them); over TCP an administrator's rights need a login through the PAM service
// (auth-service), which PAPPL's authentication callback checks, as it does for the web
// interface's settings pages. A refused request is answered with the refusal in place of
// the operation.
#pragma once

#include <cups/cups.h>
#include <pappl/pappl.h>

#include <string>

namespace app {

struct AccessSettings {
    std::string adminGroup = "lpadmin";  // not empty
    std::string authService;             // empty: no login over TCP, so no administration there
};

void installAccessControl(pappl_system_t* system, const AccessSettings& settings);

// Called for every IPP message read, with its connection, once access control is
// installed; the server reads no IPP but its clients' requests.
void screenRequest(http_t* http, ipp_t* request);

}  // namespace app

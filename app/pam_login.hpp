// Checks a user name and password through a PAM service (the server's auth-service), as a
// client's HTTP Basic credentials give them.
#pragma once

#include <optional>
#include <string>

namespace app {

struct BasicCredentials {
    std::string user;
    std::string password;
};

// The user and password of an "Authorization: Basic ..." header; nothing for any other
// header or a malformed one.
std::optional<BasicCredentials> basicCredentials(const char* header);

// Whether PAM's `service` accepts the password and lets the account in.
bool pamAccepts(const std::string& service, const BasicCredentials& credentials,
                const std::string& remoteHost);

}  // namespace app

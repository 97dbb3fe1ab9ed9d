// Who is at the other end of a domain-socket connection, from the kernel (SO_PEERCRED and
// SO_PEERGROUPS, taken when the peer connected), and whether a user is an administrator:
// root, the server's own user, or a member of the admin group.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace app {

struct PeerCredentials {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;  // supplementary groups
};

// Nothing when `fd` is not a connected domain socket.
std::optional<PeerCredentials> peerCredentials(int fd);

// The user's name, or the number when the user has no name.
std::string userName(uid_t uid);
// The group's id; nothing when there is no such group.
std::optional<gid_t> groupId(const std::string& name);

// Root, the server's own user, or the admin group among the peer's groups.
bool isAdministrator(const PeerCredentials& peer, std::optional<gid_t> adminGroup);
// The same for a user known by name (a login), the admin group by the user's primary
// group or the group database.
bool userIsAdministrator(const std::string& user, std::optional<gid_t> adminGroup);

}  // namespace app

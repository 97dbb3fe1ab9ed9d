/*
 * Reads a socket peer's user and groups from the kernel, looks names and ids up in the user and
 * group databases, and decides who is an administrator. A socket peer and a user known by name end
 * in the same test, isAdministrator; for the name, a PeerCredentials is first built from the
 * databases. The lookups use the reentrant calls with buffers of their own, so threads share
 * nothing here.
 */
#include "app/peer_credentials.hpp"

#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace app {

std::optional<PeerCredentials> peerCredentials(int fd) {
    ucred credentials{};
    socklen_t length = sizeof credentials;
    // A socket without peer credentials, such as a TCP one, can still answer with success but with
    // process id 0, so that counts as no peer.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials || credentials.pid == 0) {
        return std::nullopt;
    }
    PeerCredentials peer{credentials.uid, credentials.gid, {}};
    std::vector<gid_t> groups(64);
    for (;;) {
        socklen_t bytes = static_cast<socklen_t>(groups.size() * sizeof(gid_t));
        // `bytes` is the room offered, then the size used or needed. With 100 groups the first try
        // offers 256 bytes, fails with ERANGE and asks for 400, and the second try fits.
        if (::getsockopt(fd, SOL_SOCKET, SO_PEERGROUPS, groups.data(), &bytes) == 0) {
            groups.resize(bytes / sizeof(gid_t));
            break;
        }
        // ERANGE gives the room needed; anything else leaves the peer with no groups of
        // its own to show, which can only deny.
        if (errno != ERANGE || bytes / sizeof(gid_t) <= groups.size()) {
            groups.clear();
            break;
        }
        groups.resize(bytes / sizeof(gid_t));
    }
    peer.groups = std::move(groups);
    return peer;
}

std::string userName(uid_t uid) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // An unknown user is no error to getpwuid_r: it returns 0 and leaves `found` null, so both are
    // tested. The name lies in `buffer` and is copied out on return.
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return found->pw_name;
    }
    return std::to_string(uid);
}

std::optional<gid_t> groupId(const std::string& name) {
    group entry{};
    group* found = nullptr;
    std::vector<char> buffer(65536);
    if (::getgrnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) {
        return found->gr_gid;
    }
    return std::nullopt;
}

bool isAdministrator(const PeerCredentials& peer, std::optional<gid_t> adminGroup) {
    // A server of one user's own (not run as root) is that user's to administer.
    if (peer.uid == 0 || peer.uid == ::geteuid()) return true;
    if (!adminGroup) return false;
    return peer.gid == *adminGroup ||
           std::find(peer.groups.begin(), peer.groups.end(), *adminGroup) != peer.groups.end();
}

bool userIsAdministrator(const std::string& user, std::optional<gid_t> adminGroup) {
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) {
        return false;
    }
    PeerCredentials known{found->pw_uid, found->pw_gid, {}};
    int count = 256;
    known.groups.resize(static_cast<std::size_t>(count));
    // When 256 entries are too few, getgrouplist returns -1 and sets `count` to the number needed,
    // so a second call with that room follows. The last resize drops unused entries, whose 0 would
    // otherwise read as root's group.
    if (::getgrouplist(user.c_str(), found->pw_gid, known.groups.data(), &count) < 0) {
        known.groups.resize(static_cast<std::size_t>(count));
        ::getgrouplist(user.c_str(), found->pw_gid, known.groups.data(), &count);
    }
    known.groups.resize(static_cast<std::size_t>(std::max(count, 0)));
    return isAdministrator(known, adminGroup);
}

}  // namespace app

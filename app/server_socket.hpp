// The domain socket through which the sub-commands reach the server: where PAPPL puts it
// ($SNAP_COMMON/pinprint-app.sock when that is set, /run/pinprint-app.sock for root, else
// in the temporary folder with the user's id), whether a server answers on it, and its
// removal when the server ends.
#pragma once

#include <string>

namespace app {

std::string serverSocketPath();

// True when a server accepts connections on `path`.
bool serverAnswersOn(const std::string& path);

}  // namespace app

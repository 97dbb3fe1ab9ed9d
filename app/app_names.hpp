// The printer application's name, as PAPPL uses it for its socket, spool and messages.
#pragma once

namespace app {

constexpr const char* kAppName = "pinprint-app";

}  // namespace app

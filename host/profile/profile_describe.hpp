// A profile's resolved values, defaults filled in, as TOML (itself a valid profile) or as
// JSON with the same field names.
#pragma once

#include <string>

#include "host/profile/profile.hpp"

namespace host {

std::string profileToml(const Profile& profile);
std::string profileJson(const Profile& profile);

}  // namespace host

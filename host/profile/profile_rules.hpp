// The rules a profile keeps so that the driver's configuration stays within its limits:
// geometry that fits one 16-bit pass, command strings that fit their storage, a pass header
// whose column count the driver can find, and font sub-blocks that fit one block.
#pragma once

#include "host/profile/profile.hpp"
#include "host/profile/profile_fields.hpp"

namespace host {

// Records the first rule `profile` breaks in `fields`; false when one is broken.
bool checkProfileRules(const Profile& profile, FieldReader& fields);

}  // namespace host

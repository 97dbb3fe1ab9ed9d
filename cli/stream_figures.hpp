// What a printed stream costs on paper, worked out by the previewer from the bytes the job
// sent and the profile's speeds: pinprint print --stats.
#pragma once

#include <string>

#include "host/profile/profile.hpp"

namespace cli {

// Writes the figures table to standard error; false after reporting why it could not.
bool reportStreamFigures(const std::string& stream, const host::Profile& profile);

}  // namespace cli

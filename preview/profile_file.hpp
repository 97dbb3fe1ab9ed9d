// A printer profile's TOML, read whole and parsed, for the parts of it the previewer reads:
// the dot grid and width table (profile_grid.cpp) and the printing speeds (stream_stats.cpp).
#pragma once

#include <toml++/toml.h>

#include <optional>
#include <string>

namespace preview {

// The profile at `path` as a table; nothing, with `error` one line naming the file (and the
// line where the TOML is broken), when it cannot be read or parsed.
std::optional<toml::table> readProfileFile(const std::string& path, std::string* error);

}  // namespace preview

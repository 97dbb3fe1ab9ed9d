// Where profiles are found: a --profile value is a path or the stem of a bundled profile,
// and the bundled ones live beside an installed program or in the source tree.
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "host/profile/profile.hpp"

namespace host {

namespace {

namespace fs = std::filesystem;

// The first folder that exists of: ../share/pinprint/profiles beside the running program,
// then the source tree's profiles/.
fs::path bundledFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path installed = program.parent_path().parent_path() / "share/pinprint/profiles";
        if (fs::is_directory(installed, error)) return installed;
    }
    return fs::path(PINPRINT_PROFILE_DIR);
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

std::string resolveProfilePath(const std::string& value) {
    if (value.find('/') != std::string::npos || endsWith(value, ".toml")) return value;
    return (bundledFolder() / (value + ".toml")).string();
}

std::optional<Profile> loadProfileValue(const std::string& value, ProfileError* error) {
    const std::string path = resolveProfilePath(value);
    std::error_code missing;
    if (path != value && !fs::exists(path, missing)) {
        if (error != nullptr) {
            error->message =
                value + ": no bundled profile has that name; pinprint profiles lists them";
        }
        return std::nullopt;
    }
    return loadProfile(path, error);
}

std::vector<std::string> bundledProfiles() {
    std::vector<std::string> stems;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(bundledFolder(), error)) {
        if (entry.path().extension() == ".toml") stems.push_back(entry.path().stem().string());
    }
    std::sort(stems.begin(), stems.end());
    return stems;
}

}  // namespace host

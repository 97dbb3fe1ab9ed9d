// Where profiles are found: a --profile value is a path or the stem of a bundled profile,
// and the bundled ones live in $PINPRINT_PROFILE_DIR, beside an installed program or in the
// source tree.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/profile/profile.hpp"
#include "host/runtime/nearest_name.hpp"
#include "host/runtime/program_paths.hpp"

namespace host {

namespace {

namespace fs = std::filesystem;

// The folders that may hold the bundled profiles, in the order they are tried:
// $PINPRINT_PROFILE_DIR alone when it is set; else share/pinprint/profiles of the prefix
// the running program is installed in (bin/ or lib/pinprint/), then the source tree's
// profiles/.
std::vector<fs::path> candidateFolders() {
    if (const char* folder = std::getenv("PINPRINT_PROFILE_DIR");
        folder != nullptr && *folder != '\0') {
        return {fs::path(folder)};
    }
    std::vector<fs::path> folders;
    if (const auto prefix = programPrefix()) folders.push_back(*prefix / "share/pinprint/profiles");
    folders.push_back(fs::path(PINPRINT_PROFILE_DIR));
    return folders;
}

// The first candidate that is a folder, or nothing with `problem` saying where it looked.
std::optional<fs::path> findBundledFolder(std::string* problem) {
    const std::vector<fs::path> folders = candidateFolders();
    for (const fs::path& folder : folders) {
        std::error_code error;
        if (fs::is_directory(folder, error)) return folder;
    }
    if (problem == nullptr) return std::nullopt;
    if (std::getenv("PINPRINT_PROFILE_DIR") != nullptr && folders.size() == 1) {
        *problem = "no bundled profiles: PINPRINT_PROFILE_DIR names " + folders[0].string() +
                   ", which is not a folder";
    } else if (folders.size() == 1) {
        *problem = "no bundled profiles: " + folders[0].string() + " is not a folder";
    } else {
        *problem = "no bundled profiles: neither " + folders[0].string() + " nor " +
                   folders[1].string() + " is a folder";
    }
    return std::nullopt;
}

// Where bundled profiles are looked up; when there is no folder, the last one tried, so that
// a message names a path.
fs::path bundledFolder() {
    const auto folder = findBundledFolder(nullptr);
    return folder ? *folder : candidateFolders().back();
}

}  // namespace

std::optional<std::string> bundledProfileFolder(std::string* problem) {
    const auto folder = findBundledFolder(problem);
    if (!folder) return std::nullopt;
    return folder->string();
}

std::string resolveProfilePath(const std::string& value) {
    if (value.find('/') != std::string::npos || value.ends_with(".toml")) return value;
    return (bundledFolder() / (value + ".toml")).string();
}

std::string unknownProfileMessage(const std::string& stem, const std::vector<std::string>& stems) {
    const std::string message = stem + ": no bundled profile has that name; ";
    if (const auto nearest = nearestName(stem, stems))
        return message + "did you mean " + *nearest + "?";
    return message + "pinprint profiles lists them";
}

std::optional<Profile> loadProfileValue(const std::string& value, ProfileError* error) {
    const std::string path = resolveProfilePath(value);
    std::error_code missing;
    if (fs::exists(path, missing)) return loadProfile(path, error);
    std::string problem;
    std::vector<std::string> stems;
    const bool listed = listBundledProfiles(&stems, &problem);
    std::string message;
    if (path != value) {
        message = listed ? unknownProfileMessage(value, stems) : value + ": " + problem;
    } else if (listed && value.find('/') == std::string::npos &&
               std::find(stems.begin(), stems.end(), fs::path(value).stem().string()) !=
                   stems.end()) {
        // "lq-180.toml" is taken for a file in the current folder; the user meant the stem.
        message = value + ": no such file; the bundled profile is named " +
                  fs::path(value).stem().string();
    } else {
        return loadProfile(path, error);
    }
    if (error != nullptr) error->message = message;
    return std::nullopt;
}

bool listBundledProfiles(std::vector<std::string>* stems, std::string* problem) {
    stems->clear();
    const auto folder = findBundledFolder(problem);
    if (!folder) return false;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(*folder, error)) {
        if (entry.path().extension() == ".toml") stems->push_back(entry.path().stem().string());
    }
    if (error) {
        *problem = "no bundled profiles: cannot list " + folder->string() + ": " + error.message();
        return false;
    }
    if (stems->empty()) {
        *problem = "no bundled profiles: " + folder->string() + " holds no .toml files";
        return false;
    }
    std::sort(stems->begin(), stems->end());
    return true;
}

std::vector<std::string> bundledProfiles() {
    std::vector<std::string> stems;
    std::string problem;
    listBundledProfiles(&stems, &problem);
    return stems;
}

}  // namespace host

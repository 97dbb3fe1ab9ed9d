/*
 * Loads a profile into memory under a size limit and parses it as TOML. A failure of either step
 * becomes an empty result and a one-line message, so callers need no exception handling for broken
 * TOML.
 */
#include "preview/profile_file.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "preview/file_bytes.hpp"

namespace preview {

namespace {

constexpr std::uint64_t kMostProfileBytes = 1 << 20;

}  // namespace

std::optional<toml::table> readProfileFile(const std::string& path, std::string* error) {
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!readFileBytes(path, kMostProfileBytes, &bytes, &reason)) {
        *error = path + ": cannot read the profile: " + reason;
        return std::nullopt;
    }
    try {
        return toml::parse(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    } catch (const toml::parse_error& problem) {
        // The description may quote the text it stopped at, line breaks included.
        std::string description(problem.description());
        // Callers are promised a single line, so quoted line breaks become spaces.
        std::replace(description.begin(), description.end(), '\n', ' ');
        *error = path + ":" + std::to_string(problem.source().begin.line) + ": " + description;
        // The message carries the line where the broken TOML begins, as in path:12: description.
        return std::nullopt;
    }
}

}  // namespace preview

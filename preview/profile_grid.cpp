// What the previewer reads of a printer profile: the dot grid (resolution and pins) and the
// proportional width table of its [text] table. Everything else in the file is the host's.
#include <toml++/toml.h>

#include <algorithm>
#include <filesystem>

#include "preview/file_bytes.hpp"
#include "preview/preview.hpp"
#include "preview/profile_file.hpp"

namespace preview {

namespace {

constexpr std::int64_t kMostTablePosition = 0xFFFF;
constexpr std::uint64_t kMostTableBytes = 1 << 20;

// Returns false so that a caller can report and give up in one statement.
bool fail(const std::string& path, const std::string& field, const std::string& what,
          std::string* error) {
    *error = path + ": " + field + " " + what;
    return false;
}

// Accepts min and max themselves. A missing node and one that holds no whole number get the same
// message, and out is written only on success.
bool readNumber(const toml::node* node, const std::string& path, const std::string& field,
                std::int64_t min, std::int64_t max, std::int64_t* out, std::string* error) {
    const auto value = node != nullptr ? node->value<std::int64_t>() : std::nullopt;
    if (!value) return fail(path, field, "must be a whole number", error);
    if (*value < min || *value > max) {
        return fail(path, field,
                    std::to_string(*value) + " is outside " + std::to_string(min) + " to " +
                        std::to_string(max),
                    error);
    }
    *out = *value;
    return true;
}

// The width table is optional: without a [text] table or its width_table key this succeeds and
// leaves the profile's table as it was. Once the key is there, any problem with it fails the whole
// profile.
bool readWidthTable(const toml::table& root, const std::string& path,
                    const std::string& tableFolder, ProfileGrid* profile, std::string* error) {
    const toml::table* text = root["text"].as_table();
    if (text == nullptr || !text->contains("width_table")) return true;
    const auto name = (*text)["width_table"].value<std::string>();
    if (!name) return fail(path, "text.width_table", "must be a file name", error);
    std::int64_t position = 0;
    // Without table_position the table starts at byte 0; a position that is present but invalid is
    // an error, not a reason to fall back to 0.
    if (text->contains("table_position") &&
        !readNumber(text->get("table_position"), path, "text.table_position", 0, kMostTablePosition,
                    &position, error)) {
        return false;
    }
    // A relative name is taken from the profile's own folder, not the working directory; an
    // absolute name replaces that folder altogether.
    std::string file = (std::filesystem::path(path).parent_path() / *name).string();
    std::error_code missing;
    // The file beside the profile comes first and the bundled one only stands in for it. If
    // neither exists, file keeps the first path, so the read error names the place next to the
    // profile. The error_code overload keeps a failed lookup from throwing.
    if (!tableFolder.empty() && !std::filesystem::exists(file, missing)) {
        const std::string bundled = (std::filesystem::path(tableFolder) / *name).string();
        if (std::filesystem::exists(bundled, missing)) file = bundled;
    }
    std::vector<std::uint8_t> bytes;
    std::string reason;
    if (!readFileBytes(file, kMostTableBytes, &bytes, &reason)) {
        return fail(path, "text.width_table", "cannot read " + file + ": " + reason, error);
    }
    // A position equal to the size passes and gives an empty table: with a 4-byte file, 4 is
    // accepted and 5 refused. The check must come before the iterator arithmetic below, which may
    // not go past the end.
    if (static_cast<std::size_t>(position) > bytes.size()) {
        return fail(path, "text.table_position",
                    std::to_string(position) + " is past the end of " + file, error);
    }
    profile->widthTable.assign(bytes.begin() + position, bytes.end());
    return true;
}

}  // namespace

std::optional<ProfileGrid> readProfileGrid(const std::string& path, std::string* error,
                                           const std::string& tableFolder) {
    // readProfileFile has already filled in the error when this is empty.
    const std::optional<toml::table> parsed = readProfileFile(path, error);
    if (!parsed) return std::nullopt;
    const toml::table& root = *parsed;
    ProfileGrid profile;
    const toml::array* resolution = root["resolution"].as_array();
    // The size is settled here, so both elements exist when they are read below.
    if (resolution == nullptr || resolution->size() != 2) {
        fail(path, "resolution", "must be two numbers, [horizontal, vertical] dots per inch",
             error);
        return std::nullopt;
    }
    std::int64_t horizontal = 0;
    std::int64_t vertical = 0;
    std::int64_t pins = 0;
    // The checks stop at the first failure, so error describes that one alone. The profile is a
    // local until the end, and a half-filled one is never returned.
    if (!readNumber(resolution->get(0), path, "resolution", kMinDpi, kMaxDpi, &horizontal, error) ||
        !readNumber(resolution->get(1), path, "resolution", kMinDpi, kMaxDpi, &vertical, error) ||
        !readNumber(root.get("pins"), path, "pins", 1, kMaxPins, &pins, error) ||
        !readWidthTable(root, path, tableFolder, &profile, error)) {
        return std::nullopt;
    }
    profile.grid = {static_cast<std::uint32_t>(horizontal), static_cast<std::uint32_t>(vertical),
                    static_cast<std::uint32_t>(pins)};
    return profile;
}

}  // namespace preview

/*
 * Turns a Profile into a single toml++ table and prints that table either as TOML or as JSON, so
 * both forms carry the same fields. The table uses the names the profile reader accepts and writes
 * byte vectors as spaced hex text, the form the reader parses. Sizes that are computed rather than
 * stored appear only in the TOML form, as comment lines.
 */
#include "host/profile/profile_describe.hpp"

#include <toml++/toml.h>

#include <sstream>

#include "host/profile/profile_fields.hpp"

namespace host {

namespace {

// A variant without a setup command gets an empty string, which reads back as no bytes.
toml::table variantTable(const VariantCommands& commands) {
    return toml::table{{"pass_header", hexText(commands.passHeader)},
                       {"setup", hexText(commands.setup)}};
}

// Every sub-block adds one entry to both arrays, even when it holds only zeros, because the reader
// takes sizes only with an entry for each sub-block. Each data string is as long as its block.
toml::table fontTable(const FontSettings& font) {
    toml::array sizes;
    toml::array data;
    for (const auto& block : font.subBlocks) {
        sizes.push_back(static_cast<std::int64_t>(block.size()));
        data.push_back(hexText(block));
    }
    return toml::table{
        {"sizes", sizes},
        {"data", data},
        {"key_100", hexText(font.recordKey100)},
        {"key_109", hexText(font.recordKey109)},
        {"key_10b", hexText(font.recordKey10B)},
        {"key_10d", hexText(font.recordKey10D)},
        {"key_120", static_cast<std::int64_t>(font.recordKey120)},
        {"key_125", static_cast<std::int64_t>(font.recordKey125)},
    };
}

// Values are written as resolved: a column_buffer of 0 appears as the computed size, and
// width_table is the path where the table was found, not the name in the profile.
toml::table profileTable(const Profile& profile) {
    const TextSettings& text = profile.text;
    return toml::table{
        {"name", profile.name},
        {"resolution",
         toml::array{std::int64_t{profile.resolution[0]}, std::int64_t{profile.resolution[1]}}},
        {"width", std::int64_t{profile.width}},
        {"height", std::int64_t{profile.height}},
        {"colour", profile.colour},
        {"trailer_byte", std::int64_t{profile.trailerByte}},
        {"planes", std::int64_t{profile.planes}},
        {"pins", std::int64_t{profile.pins}},
        {"column_buffer", std::int64_t{profile.columnBufferBytes()}},
        {"column_interleave", std::int64_t{profile.columnInterleave}},
        {"advance", hexText(profile.advance)},
        {"variant",
         toml::table{{"0", variantTable(profile.variant0)}, {"1", variantTable(profile.variant1)}}},
        {"text", toml::table{{"width_unit", std::int64_t{text.widthUnit}},
                             {"fixed_width", std::int64_t{text.fixedWidth}},
                             {"width_table", text.widthTable},
                             {"table_position", std::int64_t{text.tablePosition}}}},
        {"font", fontTable(profile.font)},
    };
}

}  // namespace

// The leading # lines are comments to a TOML parser, so the derived sizes can be shown without
// adding fields the reader would reject. Row bytes are rounded up: 1001 dots take 126 bytes.
std::string profileToml(const Profile& profile) {
    std::ostringstream out;
    out << "# " << profile.stem << ": " << profile.path << "\n"
        << "# " << profile.rowBytes() << " bytes a row, " << profile.passBytes()
        << " bytes a pass, font data " << profile.font.dataSize() << " bytes\n"
        << toml::toml_formatter(profileTable(profile)) << "\n";
    return out.str();
}

// JSON has no comments, so the derived sizes are left out here.
std::string profileJson(const Profile& profile) {
    std::ostringstream out;
    out << toml::json_formatter(profileTable(profile)) << "\n";
    return out.str();
}

}  // namespace host

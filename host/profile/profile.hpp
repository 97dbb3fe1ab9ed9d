// Printer profiles: the TOML files that make up the host's configuration database.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/runtime/config_database.hpp"
#include "interface/host_interface.hpp"

namespace host {

// [text]: what the text job needs to lay out text in the printer's fonts.
struct TextSettings {
    std::uint16_t widthUnit = 360;  // width units per inch (two make one ESC \ move unit)
    std::uint16_t fixedWidth = 36;  // width of every character in fixed pitch, in width units
    std::string widthTable;         // path of the proportional width table, "" = none
    // The table's bytes as read with the profile from widthTableRead: a job that has since
    // given up the rights to the profile's folder (the printer application's worker) still
    // has them.
    std::vector<std::uint8_t> widthTableBytes;
    std::string widthTableRead;
    std::uint16_t tablePosition = 0;  // T: where the table starts in the printer data
};

using hostif::kFontSubBlocks;
// Sub-blocks 0 to 11 each begin with the two words the driver copies into a font entry.
constexpr std::size_t kMinFontEntryBlock = 4;
// The font data is one far block.
constexpr std::uint32_t kMaxFontDataBytes = hostif::kMaxBlockBytes;

// Room of the DeviceRecord fields the record keys fill.
constexpr std::size_t kRecordKey100Bytes = hostif::device::fontKeyValueBytes;
constexpr std::size_t kRecordKey109Bytes = hostif::device::keyFieldBytes;

// Without a [font] table: every sub-block holds just its two leading words, both zero.
inline std::array<std::vector<std::uint8_t>, kFontSubBlocks> defaultFontSubBlocks() {
    std::array<std::vector<std::uint8_t>, kFontSubBlocks> blocks;
    for (auto& block : blocks) block.assign(kMinFontEntryBlock, 0);
    return blocks;
}

// [font]: the font sub-blocks and the record keys the device setup asks for.
struct FontSettings {
    // Contents of sub-blocks 0 to 13; each vector's size is the sub-block's size.
    std::array<std::vector<std::uint8_t>, kFontSubBlocks> subBlocks = defaultFontSubBlocks();
    std::vector<std::uint8_t> recordKey100 =
        std::vector<std::uint8_t>(kRecordKey100Bytes);  // 0x100 / 0x101
    std::vector<std::uint8_t> recordKey109 = std::vector<std::uint8_t>(kRecordKey109Bytes);
    std::vector<std::uint8_t> recordKey10B = std::vector<std::uint8_t>(kRecordKey109Bytes);
    std::vector<std::uint8_t> recordKey10D = std::vector<std::uint8_t>(kRecordKey109Bytes);
    std::uint16_t recordKey120 = 0;
    std::uint16_t recordKey125 = 0;  // keys 0x125 / 0x135

    // Bytes of the font data block: all fourteen sub-blocks.
    std::uint32_t dataSize() const {
        std::uint32_t size = 0;
        for (const auto& block : subBlocks) size += static_cast<std::uint32_t>(block.size());
        return size;
    }
};

struct VariantCommands {
    std::vector<std::uint8_t> passHeader;  // keys 0x102 / 0x103
    std::vector<std::uint8_t> setup;       // keys 0x104 / 0x106
};

struct Profile {
    std::string path;  // the file it was read from
    std::string stem;  // its file name without .toml
    std::string name;
    std::uint16_t resolution[2] = {0, 0};  // dots per inch: horizontal, vertical
    std::uint16_t width = 0;               // printable width in dots
    std::uint16_t height = 0;              // default page length in dots
    bool colour = false;
    std::uint16_t trailerByte = 0;
    std::uint8_t planes = 1;
    std::uint16_t pins = 24;
    std::uint16_t columnBuffer = 0;  // 0 = rowBytes * pins
    // 2: the printer cannot fire one pin in adjacent columns, so every line prints in two
    // passes, the even page columns on plane 0 and the odd ones on plane 1; 1: one pass.
    std::uint8_t columnInterleave = 1;
    std::vector<std::uint8_t> advance;
    VariantCommands variant0;
    VariantCommands variant1;
    TextSettings text;
    FontSettings font;

    // The colour planes of a page: one for a two-pass mode, whose two planes share one ink.
    std::uint8_t pagePlanes() const { return columnInterleave > 1 ? std::uint8_t{1} : planes; }
    std::uint16_t rowBytes() const { return static_cast<std::uint16_t>((width + 7) / 8); }
    // Bytes of one pass of one plane; a valid profile keeps it within 16 bits.
    std::uint32_t passBytes() const { return std::uint32_t{rowBytes()} * pins; }
    // The column buffer the driver is configured with (key 0x105).
    std::uint16_t columnBufferBytes() const {
        return columnBuffer != 0 ? columnBuffer : static_cast<std::uint16_t>(passBytes());
    }
};

// The stem of the profile a job uses when given none.
constexpr const char* kDefaultProfileStem = "lq-180";

struct ProfileError {
    std::string message;  // one line: "FILE: field: what is wrong"
};

// Reads and validates a profile file.
std::optional<Profile> loadProfile(const std::string& path, ProfileError* error);
// Validates profile text as if read from `path`: messages name `path`, and a width table is
// found in its folder or else among the bundled tables, and read to check its size.
std::optional<Profile> parseProfile(const std::string& text, const std::string& path,
                                    ProfileError* error);

// A --profile value: a path when it contains '/' or ends in .toml, else a bundled stem.
std::string resolveProfilePath(const std::string& value);

// A --profile value resolved and loaded; a stem that names no bundled profile is reported
// as such rather than as a missing file, and so is a missing bundled folder. A missing
// "lq-180.toml" suggests the bundled lq-180.
std::optional<Profile> loadProfileValue(const std::string& value, ProfileError* error);

// The message for a --profile stem that names no bundled profile: it suggests the nearest
// of `stems`, the bundled ones, when one is close ("lq180: ...; did you mean lq-180?").
std::string unknownProfileMessage(const std::string& stem, const std::vector<std::string>& stems);

// The folder of the bundled profiles and their width tables: $PINPRINT_PROFILE_DIR when
// set, else share/pinprint/profiles beside the installed program, else the source tree's
// profiles/. Nothing, with `problem` saying where it looked, when none is a folder.
std::optional<std::string> bundledProfileFolder(std::string* problem);

// The stems of the bundled profiles, sorted; false with `problem` (one line) when their
// folder is missing or holds none.
bool listBundledProfiles(std::vector<std::string>* stems, std::string* problem);
// The same, empty when there are none.
std::vector<std::string> bundledProfiles();

// The configuration database a profile describes: every key of both key sets.
ConfigDatabase configFromProfile(const Profile& profile);

}  // namespace host

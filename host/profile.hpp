// Printer profiles: the TOML files that make up the host's configuration database.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "host/config_database.hpp"

namespace host {

// [text]: what the text job needs to lay out text in the printer's fonts.
struct TextSettings {
    std::uint16_t widthUnit = 360;  // width units per inch (two make one ESC \ move unit)
    std::uint16_t fixedWidth = 36;  // width of every character in fixed pitch, in width units
    std::string widthTable;         // path of the proportional width table, "" = none
    std::uint16_t tablePosition = 0;  // T: where the table starts in the printer data
};

// [font]: the font sub-blocks and the record keys the device setup asks for.
struct FontSettings {
    std::array<std::vector<std::uint8_t>, 14> subBlocks;  // contents of sub-blocks 0 to 13
    std::vector<std::uint8_t> recordKey100;  // 12 bytes of room, keys 0x100 / 0x101
    std::vector<std::uint8_t> recordKey109;  // 16 bytes
    std::vector<std::uint8_t> recordKey10B;  // 16 bytes
    std::vector<std::uint8_t> recordKey10D;  // 16 bytes
    std::uint16_t recordKey120 = 0;
    std::uint16_t recordKey125 = 0;          // keys 0x125 / 0x135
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
    std::vector<std::uint8_t> advance;
    VariantCommands variant0;
    VariantCommands variant1;
    TextSettings text;
    FontSettings font;

    std::uint16_t rowBytes() const { return static_cast<std::uint16_t>((width + 7) / 8); }
};

struct ProfileError {
    std::string message;  // one line: "FILE: field: what is wrong"
};

// Reads and validates a profile file.
std::optional<Profile> loadProfile(const std::string& path, ProfileError* error);

// A --profile value: a path when it contains '/' or ends in .toml, else a bundled stem.
std::string resolveProfilePath(const std::string& value);

// The stems of the bundled profiles, sorted.
std::vector<std::string> bundledProfiles();

// The configuration database a profile describes: every key of both key sets.
ConfigDatabase configFromProfile(const Profile& profile);

}  // namespace host

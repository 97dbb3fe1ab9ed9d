// Proportional width tables: a file that is the whole printer data block, holding from
// table position T one width for each index the driver's measurement uses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "interface/host_interface.hpp"

namespace host {

constexpr std::uint16_t kWidthTableEntries = hostif::widthTable::entries;

// Reads a width table file: 1 to 65535 bytes, the printer data block. Sets `error`
// ("PATH: what is wrong") when it cannot be read, is empty or is too long.
bool readWidthTableFile(const std::string& path, std::vector<std::uint8_t>* bytes,
                        std::string* error);

// Checks that all kWidthTableEntries widths from `position` are in `bytes`, read from `path`.
bool widthTableHolds(const std::string& path, std::uint16_t position,
                     const std::vector<std::uint8_t>& bytes, std::string* error);

// Reads the table a profile names and checks that all kWidthTableEntries widths from
// `position` are in it, as the text job needs them.
bool readProfileWidthTable(const std::string& path, std::uint16_t position,
                           std::vector<std::uint8_t>* bytes, std::string* error);

}  // namespace host

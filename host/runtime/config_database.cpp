/*
 * Keeps configuration values as raw bytes under a 16-bit key, numbers low byte first, each beside
 * the room its destination offers. The setters build the bytes and go through set(), so a later
 * value replaces an earlier one under the same key.
 */
#include "host/runtime/config_database.hpp"

#include "interface/host_interface.hpp"

namespace host {

void ConfigDatabase::set(std::uint16_t key, std::vector<std::uint8_t> bytes, std::uint32_t room) {
    values_[key] = ConfigValue{std::move(bytes), room};
}

void ConfigDatabase::setU16(std::uint16_t key, std::uint16_t value) {
    set(key, {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)}, 2);
}

void ConfigDatabase::setU32(std::uint16_t key, std::uint32_t value) {
    set(key,
        {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
         static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)},
        4);
}

void ConfigDatabase::setCommand(std::uint16_t key, const std::vector<std::uint8_t>& command) {
    // Zeros at full size pad a short command: the bytes 1B 40 are stored as 02 1B 40 and then
    // zeros.
    std::vector<std::uint8_t> counted(hostif::kCountedCommandBytes, 0);
    counted[0] = static_cast<std::uint8_t>(command.size());
    for (std::size_t i = 0; i < command.size() && i < hostif::kMaxCommandBytes; ++i) {
        counted[1 + i] = command[i];
    }
    set(key, std::move(counted), hostif::kCountedCommandBytes);
}

// Null for a key without an entry. The pointer leads into the map and holds until that key is
// erased.
const ConfigValue* ConfigDatabase::find(std::uint16_t key) const {
    const auto value = values_.find(key);
    return value == values_.end() ? nullptr : &value->second;
}

}  // namespace host

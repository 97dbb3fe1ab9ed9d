// The host's configuration database: the value bytes of every configuration key, and the
// room each key's destination offers, which a query never writes past.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace host {

struct ConfigValue {
    std::vector<std::uint8_t> bytes;  // what the database holds for the key
    std::uint32_t room;               // bytes the key's destination offers
};

class ConfigDatabase {
  public:
    void set(std::uint16_t key, std::vector<std::uint8_t> bytes, std::uint32_t room);
    void setU16(std::uint16_t key, std::uint16_t value);
    void setU32(std::uint16_t key, std::uint32_t value);
    // A counted command string: length byte, then the command bytes, in 10 bytes of room.
    void setCommand(std::uint16_t key, const std::vector<std::uint8_t>& command);
    void erase(std::uint16_t key) { values_.erase(key); }
    const ConfigValue* find(std::uint16_t key) const;

  private:
    std::map<std::uint16_t, ConfigValue> values_;
};

}  // namespace host

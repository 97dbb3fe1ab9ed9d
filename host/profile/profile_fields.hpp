// Typed reads of a profile's TOML fields. The first problem found becomes the profile's one
// error line, "FILE: FIELD: what is wrong"; every later read then does nothing.
#pragma once

#include <toml++/toml.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "host/runtime/one_line.hpp"

namespace host {

// "1B 2A 27 00 00" as bytes; false when a token is not a two-digit hex byte.
bool parseHexBytes(std::string_view text, std::vector<std::uint8_t>* bytes);
// The bytes as "1B 2A 27 00 00".
std::string hexText(const std::vector<std::uint8_t>& bytes);

class FieldReader {
  public:
    explicit FieldReader(std::string file) : file_(std::move(file)) {}

    bool failed() const { return !message_.empty(); }
    const std::string& message() const { return message_; }
    // Records `what` against `field` unless an earlier problem was recorded; returns false.
    bool fail(std::string_view field, std::string_view what);

    // Fails on the first key of `table` that is not in `known`, naming it and its line.
    bool onlyKnown(const toml::table& table, std::string_view prefix,
                   std::initializer_list<std::string_view> known);

    // Each read leaves `out` as it is when the key is absent and not required.
    bool integer(const toml::table& table, std::string_view prefix, std::string_view key,
                 std::int64_t min, std::int64_t max, bool required, std::int64_t* out);
    bool boolean(const toml::table& table, std::string_view prefix, std::string_view key,
                 bool* out);
    bool string(const toml::table& table, std::string_view prefix, std::string_view key,
                bool required, std::string* out);
    // A hex byte string of at most `maxBytes` bytes.
    bool hex(const toml::table& table, std::string_view prefix, std::string_view key,
             std::size_t maxBytes, bool required, std::vector<std::uint8_t>* out);
    // An array of integers, each within [min, max], of `minCount` to `maxCount` entries.
    bool integers(const toml::table& table, std::string_view prefix, std::string_view key,
                  std::size_t minCount, std::size_t maxCount, std::int64_t min, std::int64_t max,
                  bool required, std::vector<std::int64_t>* out);
    // An array of at most `maxCount` hex byte strings.
    bool hexList(const toml::table& table, std::string_view prefix, std::string_view key,
                 std::size_t maxCount, std::vector<std::vector<std::uint8_t>>* out);
    // A sub-table; nullptr when absent (failing if required) or not a table.
    const toml::table* table(const toml::table& parent, std::string_view prefix,
                             std::string_view key, bool required);

  private:
    const toml::node* find(const toml::table& table, std::string_view prefix, std::string_view key,
                           bool required);

    std::string file_;
    std::string message_;
};

}  // namespace host

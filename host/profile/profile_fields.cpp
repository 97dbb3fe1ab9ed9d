/*
 * Reads typed, range-checked fields out of a parsed TOML table and converts bytes to and from hex
 * text. Each lookup goes through find(), and the first failure is kept as the message; from then
 * on the lookups fail at once, so a caller can chain them with && and report once at the end. An
 * optional field that is absent counts as success and leaves the caller's value alone, which is
 * how defaults survive. Values are checked in full before they are stored.
 */
#include "host/profile/profile_fields.hpp"

#include <cstdio>

namespace host {

namespace {

// The prefix brings its own dot: "font." and "key_100" give "font.key_100", and an empty prefix
// names a top-level field.
std::string fieldName(std::string_view prefix, std::string_view key) {
    return std::string(prefix) + std::string(key);
}

// The words complete a message of the form "must be an integer, not a string". The three TOML date
// and time types share the default case.
const char* typeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::table:
            return "a table";
        case toml::node_type::array:
            return "an array";
        case toml::node_type::string:
            return "a string";
        case toml::node_type::integer:
            return "an integer";
        case toml::node_type::floating_point:
            return "a number with a fraction";
        case toml::node_type::boolean:
            return "a boolean";
        default:
            return "a date or time";
    }
}

// Returns -1 for anything but a hex digit, which callers must test before using the value.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Takes runs of characters between blanks, each exactly two hex digits: "1B 4A" gives 27 and 74,
// while "1B4A" and "B" are refused. Empty or blank text is valid and gives no bytes. After a
// failure *bytes holds what was decoded so far, so the callers here pass a local vector.
bool parseHexBytes(std::string_view text, std::vector<std::uint8_t>* bytes) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
    bytes->clear();
    std::size_t i = 0;
    for (;;) {
        while (i < text.size() && isSpace(text[i])) ++i;
        // Tested after the blanks are skipped, so trailing blanks do not count as a faulty byte.
        if (i == text.size()) return true;
        std::size_t end = i;
        while (end < text.size() && !isSpace(text[end])) ++end;
        // Must come before the digits are read, since text[i + 1] exists only when the run has two
        // characters.
        if (end - i != 2) return false;
        const int high = hexDigit(text[i]);
        const int low = hexDigit(text[i + 1]);
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<std::uint8_t>(high * 16 + low));
        i = end;
    }
}

// Writes the form parseHexBytes reads: bytes 27 and 10 become "1B 0A", and no bytes become an
// empty string.
std::string hexText(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    // Two digits and the terminating zero need three of these.
    char digits[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", byte);
        // The blank goes before every byte but the first, so none is left at the end.
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

// Always returns false, so a check can end with return fail(...). Only the first problem is kept,
// since later ones may merely follow from it.
bool FieldReader::fail(std::string_view field, std::string_view what) {
    // Keys and values are quoted as written, and TOML lets either hold a line break.
    if (message_.empty()) message_ = file_ + ": " + oneLine(field) + ": " + oneLine(what);
    return false;
}

// Stops at the first unknown key. toml++ keeps a table's keys sorted, so of two unknown keys the
// one reported comes first by name, not by place in the file.
bool FieldReader::onlyKnown(const toml::table& table, std::string_view prefix,
                            std::initializer_list<std::string_view> known) {
    if (failed()) return false;
    for (const auto& [key, node] : table) {
        bool isKnown = false;
        for (std::string_view name : known) isKnown = isKnown || key.str() == name;
        if (isKnown) continue;
        const char* kind = node.is_table() ? "unknown table" : "unknown field";
        return fail(fieldName(prefix, key.str()),
                    std::string(kind) + " (line " + std::to_string(key.source().begin.line) + ")");
    }
    return true;
}

// Null means an earlier failure, a missing required key or an absent optional one. Callers tell
// the last from the others by asking failed() afterwards.
const toml::node* FieldReader::find(const toml::table& table, std::string_view prefix,
                                    std::string_view key, bool required) {
    if (failed()) return nullptr;
    const toml::node* node = table.get(key);
    if (node == nullptr && required) fail(fieldName(prefix, key), "missing; it is required");
    return node;
}

// Both bounds are allowed values. *out is written only when the value passes, and 24.0 is refused
// because TOML types it as a float.
bool FieldReader::integer(const toml::table& table, std::string_view prefix, std::string_view key,
                          std::int64_t min, std::int64_t max, bool required, std::int64_t* out) {
    const toml::node* node = find(table, prefix, key, required);
    // True only for an absent optional field; after an earlier failure or for a missing required
    // field this gives false. The other readers use the same test.
    if (node == nullptr) return !failed();
    const std::string field = fieldName(prefix, key);
    if (!node->is_integer()) {
        return fail(field, std::string("must be an integer, not ") + typeName(*node));
    }
    const std::int64_t value = node->as_integer()->get();
    if (value < min || value > max) {
        return fail(field, std::to_string(value) + " is outside " + std::to_string(min) + " to " +
                               std::to_string(max));
    }
    *out = value;
    return true;
}

// There is no required flag: an absent boolean leaves *out at the caller's default.
bool FieldReader::boolean(const toml::table& table, std::string_view prefix, std::string_view key,
                          bool* out) {
    const toml::node* node = find(table, prefix, key, false);
    if (node == nullptr) return !failed();
    if (!node->is_boolean()) {
        return fail(fieldName(prefix, key),
                    std::string("must be true or false, not ") + typeName(*node));
    }
    *out = node->as_boolean()->get();
    return true;
}

// Only the type is checked, so an empty string passes even for a required field.
bool FieldReader::string(const toml::table& table, std::string_view prefix, std::string_view key,
                         bool required, std::string* out) {
    const toml::node* node = find(table, prefix, key, required);
    if (node == nullptr) return !failed();
    if (!node->is_string()) {
        return fail(fieldName(prefix, key),
                    std::string("must be a string, not ") + typeName(*node));
    }
    *out = node->as_string()->get();
    return true;
}

// The limit counts decoded bytes, and exactly maxBytes still fit. An empty string counts as given
// and sets *out to no bytes.
bool FieldReader::hex(const toml::table& table, std::string_view prefix, std::string_view key,
                      std::size_t maxBytes, bool required, std::vector<std::uint8_t>* out) {
    std::string text;
    // string() also succeeds for an absent optional key and leaves text empty. Without this flag
    // that would parse as zero bytes and wipe the default in *out, such as a zero-filled record
    // key.
    const bool present = table.contains(key);
    if (!string(table, prefix, key, required, &text) || !present) return !failed();
    const std::string field = fieldName(prefix, key);
    std::vector<std::uint8_t> bytes;
    if (!parseHexBytes(text, &bytes)) {
        return fail(field, "\"" + text + "\" is not hex bytes such as \"1B 4A 18\"");
    }
    if (bytes.size() > maxBytes) {
        return fail(field, std::to_string(bytes.size()) + " bytes; at most " +
                               std::to_string(maxBytes) + " fit");
    }
    *out = std::move(bytes);
    return true;
}

// The count is checked before the entries, and *out receives the whole list or nothing.
bool FieldReader::integers(const toml::table& table, std::string_view prefix, std::string_view key,
                           std::size_t minCount, std::size_t maxCount, std::int64_t min,
                           std::int64_t max, bool required, std::vector<std::int64_t>* out) {
    const toml::node* node = find(table, prefix, key, required);
    if (node == nullptr) return !failed();
    const std::string field = fieldName(prefix, key);
    // Wording for the message only: "2" when the count is fixed, "1 to 4" when it may vary.
    const std::string count = minCount == maxCount
                                  ? std::to_string(minCount)
                                  : std::to_string(minCount) + " to " + std::to_string(maxCount);
    const toml::array* array = node->as_array();
    if (array == nullptr || array->size() < minCount || array->size() > maxCount) {
        return fail(field, "must be an array of " + count + " integers");
    }
    std::vector<std::int64_t> values;
    for (std::size_t i = 0; i < array->size(); ++i) {
        const toml::node& entry = *array->get(i);
        // Names the single entry, counted from 0, so the second resolution value is resolution[1].
        const std::string place = field + "[" + std::to_string(i) + "]";
        if (!entry.is_integer()) {
            return fail(place, std::string("must be an integer, not ") + typeName(entry));
        }
        const std::int64_t value = entry.as_integer()->get();
        if (value < min || value > max) {
            return fail(place, std::to_string(value) + " is outside " + std::to_string(min) +
                                   " to " + std::to_string(max));
        }
        values.push_back(value);
    }
    *out = std::move(values);
    return true;
}

// Entries may be fewer than maxCount, and an empty string gives an empty entry. The length of an
// entry is not limited here; readFont compares it with the size of its sub-block.
bool FieldReader::hexList(const toml::table& table, std::string_view prefix, std::string_view key,
                          std::size_t maxCount, std::vector<std::vector<std::uint8_t>>* out) {
    const toml::node* node = find(table, prefix, key, false);
    if (node == nullptr) return !failed();
    const std::string field = fieldName(prefix, key);
    const toml::array* array = node->as_array();
    if (array == nullptr || array->size() > maxCount) {
        return fail(
            field, "must be an array of at most " + std::to_string(maxCount) + " hex byte strings");
    }
    // Collected apart from *out, so a bad entry late in the array does not leave a partial list
    // behind.
    std::vector<std::vector<std::uint8_t>> lists;
    for (std::size_t i = 0; i < array->size(); ++i) {
        const toml::node& entry = *array->get(i);
        const std::string place = field + "[" + std::to_string(i) + "]";
        std::vector<std::uint8_t> bytes;
        if (!entry.is_string()) {
            return fail(place, std::string("must be a string, not ") + typeName(entry));
        }
        if (!parseHexBytes(entry.as_string()->get(), &bytes)) {
            return fail(place, "\"" + entry.as_string()->get() +
                                   "\" is not hex bytes such as \"1B 4A 18\"");
        }
        lists.push_back(std::move(bytes));
    }
    *out = std::move(lists);
    return true;
}

// The result points into parent and is valid only while that table lives. Null covers an absent
// optional table as well as a failure, so the callers in profile.cpp check contains() first or ask
// for the table as required, and can then take null as failure.
const toml::table* FieldReader::table(const toml::table& parent, std::string_view prefix,
                                      std::string_view key, bool required) {
    const toml::node* node = find(parent, prefix, key, required);
    if (node == nullptr) return nullptr;
    if (!node->is_table()) {
        fail(fieldName(prefix, key), std::string("must be a table, not ") + typeName(*node));
        return nullptr;
    }
    return node->as_table();
}

}  // namespace host

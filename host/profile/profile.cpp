// Reading a profile file: TOML syntax, then every field with its type and range, then the
// rules that tie fields together. Any problem gives one line naming the file and the field.
#include "host/profile/profile.hpp"

#include <toml++/toml.h>

#include <filesystem>

#include "host/profile/profile_fields.hpp"
#include "host/profile/profile_rules.hpp"
#include "host/profile/width_table.hpp"
#include "host/runtime/whole_file.hpp"

namespace host {

namespace {

// Held as 64 bits because FieldReader compares the parsed TOML integer with its bounds before
// anything is narrowed.
constexpr std::int64_t kU16 = 0xFFFF;
// Limits the decoded bytes of a command, not the characters of its hex text: "1B 4A 18" counts as
// 3.
constexpr std::size_t kCommandBytes = hostif::kMaxCommandBytes;
// Two passes of alternate columns are what printers that cannot fire adjacent dots need.
constexpr std::int64_t kMaxColumnInterleave = 2;

// The cast to T is unchecked, so max must fit T: planes, for one, is stored in 8 bits and passes
// kMaxPlanes rather than kU16.
template <class T>
bool readInto(FieldReader& fields, const toml::table& table, std::string_view prefix,
              std::string_view key, std::int64_t min, std::int64_t max, bool required, T* out) {
    // Starts from the current value of *out: for an absent optional field integer() returns true
    // without writing, and the default then goes back unchanged.
    std::int64_t value = static_cast<std::int64_t>(*out);
    if (!fields.integer(table, prefix, key, min, max, required, &value)) return false;
    *out = static_cast<T>(value);
    return true;
}

// The && chain stops at the first failure, whose message FieldReader keeps. Only setup may be left
// out, and it then stays empty.
bool readVariant(FieldReader& fields, const toml::table& variants, std::string_view key,
                 VariantCommands* commands) {
    // For key "0" the prefix is "variant.0.", so a message names the field in full, as in
    // variant.0.setup.
    const std::string prefix = "variant." + std::string(key) + ".";
    const toml::table* table = fields.table(variants, "variant.", key, true);
    return table != nullptr && fields.onlyKnown(*table, prefix, {"pass_header", "setup"}) &&
           fields.hex(*table, prefix, "pass_header", kCommandBytes, true, &commands->passHeader) &&
           fields.hex(*table, prefix, "setup", kCommandBytes, false, &commands->setup);
}

// A profile without [text] keeps the defaults of TextSettings, and so does each single field that
// the table leaves out.
bool readText(FieldReader& fields, const toml::table& root, TextSettings* text) {
    if (!root.contains("text")) return true;
    // The key is known to be present here, so a null result means it is not a table and the
    // message is already recorded.
    const toml::table* table = fields.table(root, "", "text", false);
    return table != nullptr &&
           fields.onlyKnown(*table, "text.",
                            {"width_unit", "fixed_width", "width_table", "table_position"}) &&
           readInto(fields, *table, "text.", "width_unit", 1, kU16, false, &text->widthUnit) &&
           // Only the low byte of a font's word is its fixed-pitch width.
           readInto(fields, *table, "text.", "fixed_width", 0, 0xFF, false, &text->fixedWidth) &&
           readInto(fields, *table, "text.", "table_position", 0, kU16, false,
                    &text->tablePosition) &&
           // The table's name only: it is looked up once the rest has passed.
           fields.string(*table, "text.", "width_table", false, &text->widthTable);
}

// A width table is named relative to the profile's folder, and found there or else among
// the bundled tables, so that a copy of a bundled profile still finds its table. It is
// checked after everything else, so that it cannot hide a mistake in the profile's fields.
bool resolveWidthTable(FieldReader& fields, const std::filesystem::path& dir, TextSettings* text) {
    // No table was named, so the file system is not touched and widthTableBytes stays empty.
    if (text->widthTable.empty()) return true;
    namespace fs = std::filesystem;
    const fs::path name(text->widthTable);
    // If name is absolute, the / operator drops dir and yields name itself, which is why only a
    // relative name gets a second place to look below.
    const fs::path beside = dir / name;
    std::optional<fs::path> bundled;
    if (name.is_relative()) {
        // A missing bundled folder is no error at this point, so the reason is not asked for; the
        // table may still lie beside the profile.
        if (const auto folder = bundledProfileFolder(nullptr)) {
            // For a profile that is itself in the bundled folder both places are the same, and the
            // message below should not list it twice. The comparison is on the path text alone and
            // does not follow links.
            if (fs::path(*folder).lexically_normal() != dir.lexically_normal()) {
                bundled = fs::path(*folder) / name;
            }
        }
    }
    // With an error_code, exists() reports trouble by returning false instead of throwing, so a
    // place that cannot be examined counts as one without the table.
    std::error_code error;
    fs::path found = beside;
    if (!fs::exists(beside, error)) {
        if (!bundled || !fs::exists(*bundled, error)) {
            return fields.fail(
                "text.width_table",
                "cannot read " + name.string() + ": it is not beside the profile (" +
                    beside.string() + ")" +
                    (bundled ? " nor among the bundled tables (" + bundled->string() + ")" : ""));
        }
        found = *bundled;
    }
    std::vector<std::uint8_t> bytes;
    std::string problem;
    // The table is read now, and tablePosition goes along with it, so [text] must have been read
    // before this step.
    if (!readProfileWidthTable(found.string(), text->tablePosition, &bytes, &problem)) {
        return fields.fail("text.width_table", problem);
    }
    // The name from the profile is replaced by the path that was found, and widthTableRead gets
    // the same text, which ties the bytes to that path. All three are set only after a successful
    // read, so a failure leaves the name as written.
    text->widthTable = found.string();
    text->widthTableBytes = std::move(bytes);
    text->widthTableRead = text->widthTable;
    return true;
}

// An absent key leaves *out as FontSettings made it, already room bytes of zero. A given key may
// be shorter than its field.
bool readRecordKey(FieldReader& fields, const toml::table& table, std::string_view key,
                   std::size_t room, std::vector<std::uint8_t>* out) {
    if (!fields.hex(table, "font.", key, room, false, out)) return false;
    // hex() has refused anything longer than room, so this only ever adds zeros: with a room of 4,
    // "1B 4A" becomes 1B 4A 00 00.
    out->resize(room, 0);  // the record field is given in full
    return true;
}

// Sizes are applied before data, because data is copied into blocks that must already have their
// final size. Sizes alone give blocks of zeros; data alone must fit the default blocks of
// kMinFontEntryBlock bytes.
bool readFont(FieldReader& fields, const toml::table& root, FontSettings* font) {
    if (!root.contains("font")) return true;
    const toml::table* table = fields.table(root, "", "font", false);
    if (table == nullptr || !fields.onlyKnown(*table, "font.",
                                              {"sizes", "data", "key_100", "key_109", "key_10b",
                                               "key_10d", "key_120", "key_125"})) {
        return false;
    }
    std::vector<std::int64_t> sizes;
    std::vector<std::vector<std::uint8_t>> data;
    // The least and greatest count are equal, so sizes covers every sub-block or is absent.
    // hexList allows fewer data entries but not more, which keeps both loops below within
    // subBlocks.
    if (!fields.integers(*table, "font.", "sizes", kFontSubBlocks, kFontSubBlocks, 0, kU16, false,
                         &sizes) ||
        !fields.hexList(*table, "font.", "data", kFontSubBlocks, &data)) {
        return false;
    }
    // When sizes is absent the vector is empty, the loop does not run and the default blocks
    // remain.
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        font->subBlocks[k].assign(static_cast<std::size_t>(sizes[k]), 0);
    }
    for (std::size_t k = 0; k < data.size(); ++k) {
        std::vector<std::uint8_t>& block = font->subBlocks[k];
        // Data never enlarges a block: 6 bytes for a block of 4 are refused, and the message names
        // the entry, as in font.data[3].
        if (data[k].size() > block.size()) {
            return fields.fail("font.data[" + std::to_string(k) + "]",
                               std::to_string(data[k].size()) + " bytes do not fit sub-block " +
                                   std::to_string(k) + " of " + std::to_string(block.size()));
        }
        // Bytes past the end of the data keep the zeros from assign(): "01 02" in a block of 4
        // gives 01 02 00 00.
        std::copy(data[k].begin(), data[k].end(), block.begin());
    }
    return readRecordKey(fields, *table, "key_100", kRecordKey100Bytes, &font->recordKey100) &&
           readRecordKey(fields, *table, "key_109", kRecordKey109Bytes, &font->recordKey109) &&
           readRecordKey(fields, *table, "key_10b", kRecordKey109Bytes, &font->recordKey10B) &&
           readRecordKey(fields, *table, "key_10d", kRecordKey109Bytes, &font->recordKey10D) &&
           readInto(fields, *table, "font.", "key_120", 0, kU16, false, &font->recordKey120) &&
           readInto(fields, *table, "font.", "key_125", 0, kU16, false, &font->recordKey125);
}

// Unknown names are looked for first, so a misspelt "heigth" is reported as unknown with its line
// rather than as a missing height. After that the first failing field ends the reading, and
// profile may be left partly filled.
bool readProfile(FieldReader& fields, const toml::table& root, Profile* profile) {
    if (!fields.onlyKnown(root, "",
                          {"name", "resolution", "width", "height", "colour", "trailer_byte",
                           "planes", "pins", "column_buffer", "column_interleave", "advance",
                           "variant", "text", "font", "speed"})) {
        return false;
    }
    // Read as a list of exactly two values from 1 to 0xFFFF and required, so both elements exist
    // and the casts below lose nothing.
    std::vector<std::int64_t> resolution;
    if (!fields.string(root, "", "name", true, &profile->name) ||
        !fields.integers(root, "", "resolution", 2, 2, 1, kU16, true, &resolution) ||
        !readInto(fields, root, "", "width", 1, kU16, true, &profile->width) ||
        !readInto(fields, root, "", "height", 1, kU16, true, &profile->height) ||
        !fields.boolean(root, "", "colour", &profile->colour) ||
        !readInto(fields, root, "", "trailer_byte", 0, kU16, false, &profile->trailerByte) ||
        !readInto(fields, root, "", "planes", 1, hostif::kMaxPlanes, true, &profile->planes) ||
        !readInto(fields, root, "", "pins", 0, kU16, true, &profile->pins) ||
        !readInto(fields, root, "", "column_buffer", 0, kU16, false, &profile->columnBuffer) ||
        !readInto(fields, root, "", "column_interleave", 1, kMaxColumnInterleave, false,
                  &profile->columnInterleave) ||
        !fields.hex(root, "", "advance", kCommandBytes, true, &profile->advance)) {
        return false;
    }
    profile->resolution[0] = static_cast<std::uint16_t>(resolution[0]);
    profile->resolution[1] = static_cast<std::uint16_t>(resolution[1]);

    // [speed]: the printer's speeds for the previewer's time estimates, which reads them.
    if (root.contains("speed")) {
        // Only the names in this table are checked; no value is read or kept in the Profile.
        const toml::table* speed = fields.table(root, "", "speed", false);
        if (speed == nullptr ||
            !fields.onlyKnown(*speed, "speed.",
                              {"draft_cps", "letter_quality_cps", "columns_per_second",
                               "line_feed_ms", "link_bytes_per_second"})) {
            return false;
        }
    }
    // onlyKnown rules out a third variant, and readVariant requires its table, so a profile has
    // exactly variants 0 and 1.
    const toml::table* variants = fields.table(root, "", "variant", true);
    return variants != nullptr && fields.onlyKnown(*variants, "variant.", {"0", "1"}) &&
           readVariant(fields, *variants, "0", &profile->variant0) &&
           readVariant(fields, *variants, "1", &profile->variant1) &&
           readText(fields, root, &profile->text) && readFont(fields, root, &profile->font);
}

// Lets a caller record the message and return the empty result in one statement. A null error is
// allowed and drops the message.
std::optional<Profile> failWith(ProfileError* error, std::string message) {
    if (error != nullptr) error->message = std::move(message);
    return std::nullopt;
}

}  // namespace

// Only the reading happens here. The path goes on to parseProfile, which needs it for its messages
// and to find the width table.
std::optional<Profile> loadProfile(const std::string& path, ProfileError* error) {
    std::string text;
    std::string reason;
    if (!readWholeFile(path, &text, &reason)) {
        return failWith(error, path + ": cannot read the profile: " + reason);
    }
    return parseProfile(text, path, error);
}

std::optional<Profile> parseProfile(const std::string& text, const std::string& path,
                                    ProfileError* error) {
    toml::table root;
    // A syntax error comes as an exception, before there is a FieldReader, so its message is built
    // here and gives the line number in place of a field.
    try {
        root = toml::parse(text, path);
    } catch (const toml::parse_error& bad) {
        // The description quotes the text it stopped at, line breaks included.
        return failWith(error, path + ":" + std::to_string(bad.source().begin.line) + ": " +
                                   oneLine(bad.description()));
    }

    Profile profile;
    profile.path = path;
    // For "profiles/lq-180.toml" the stem is "lq-180"; only the last extension is removed.
    profile.stem = std::filesystem::path(path).stem().string();
    FieldReader fields(path);
    // A path without a folder gives an empty dir, and a relative width table is then looked for in
    // the current directory.
    const std::filesystem::path dir = std::filesystem::path(path).parent_path();
    // The order matters: the rules compare fields with each other, so all of them and their
    // defaults must be in place first. The first step to fail stops the rest, and its message is
    // waiting in fields.
    if (!readProfile(fields, root, &profile) || !checkProfileRules(profile, fields) ||
        !resolveWidthTable(fields, dir, &profile.text)) {
        return failWith(error, fields.message());
    }
    return profile;
}

}  // namespace host

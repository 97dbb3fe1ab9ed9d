// Every way a profile is refused: one line naming the file and the field and what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/profile/profile.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/profile_files.hpp"

namespace {

using profile_test::kValidProfile;
using profile_test::replaceLine;
using profile_test::ScratchFolder;

// One refused profile: a label for the test trace, the whole TOML text, and the start of the
// message expected for it.
struct BadProfile {
    const char* what;
    std::string text;
    std::string message;  // what follows "FILE: "
};

// The valid profile with the line of one key replaced. An empty line leaves the field out, which
// is how the missing-field cases are made. Without a section the first line with that key is
// taken, so a plain pass_header means variant 0's.
std::string with(const std::string& key, const std::string& line, const std::string& section = "") {
    return replaceLine(kValidProfile, key, line, section);
}
// A colour profile whose variants both have `header`.
std::string withColour(const std::string& header) {
    const std::string line = "pass_header = \"" + header + "\"";
    const std::string colour = with("colour", "colour = true");
    // The inner call changes the first pass_header, variant 0's. The outer one needs the section
    // name, or it would find that same line again and leave variant 1 as it was.
    return replaceLine(replaceLine(colour, "pass_header", line), "pass_header", line,
                       "[variant.1]");
}
// The tail lands after the last table of the valid profile, so it has to open a table of its own.
// Bare keys would be read as fields of that last table.
std::string plus(const std::string& tail) {
    return std::string(kValidProfile) + tail;
}
// A two-pass profile: two planes of one ink, every pass header starting with CR; then
// `key` replaced by `line` in the section given.
std::string twoPass(const std::string& key = "", const std::string& line = "",
                    const std::string& section = "") {
    // The planes line becomes two lines, which keeps column_interleave at the top level. A case
    // can then replace either one by its key and leave the other standing.
    std::string text = replaceLine(kValidProfile, "planes", "planes = 2\ncolumn_interleave = 2");
    text = replaceLine(text, "pass_header", "pass_header = \"0D 1B 2A 28 00 00\"");
    text = replaceLine(text, "pass_header", "pass_header = \"0D 1B 2A 28 00 00\"", "[variant.1]");
    // Without a key the two-pass profile comes back as it is. It is valid, and the limits test
    // below loads it in that form.
    return key.empty() ? text : replaceLine(text, key, line, section);
}
// Takes the list as text rather than numbers, so that a case can also give the wrong count of
// sizes.
std::string fontSizes(const std::string& sizes) {
    return plus("[font]\nsizes = [" + sizes + "]\n");
}

// The table of refusals. A case starts from the valid profile and usually breaks one rule, so the
// message can only come from that rule. The exception has a wrong pin count as well as a missing
// width table, and it fixes the order: mistakes in the fields are reported before the table's file
// is looked for.
std::vector<BadProfile> badProfiles() {
    const std::string header = "pass_header";
    // One byte more than the twelve that font.key_100 has room for.
    const std::string thirteenBytes = "01 02 03 04 05 06 07 08 09 0A 0B 0C 0D";
    // The numbers sit just past their limits where they can. A width of 21,848 dots is 2,731 bytes
    // a row, times 24 pins 65,544 bytes, more than 16 bits hold. A column buffer of 4,319 is one
    // byte short of a pass. Twelve sub-blocks of 4 bytes and one of 65,535 come to 65,583.
    // Messages count header bytes from 1, so in 1B 2A 00 00 00 the zero ahead of the count bytes
    // is byte 3, while sizes and data entries are counted from 0. The line numbers in some
    // messages depend on the layout of kValidProfile.
    return {
        {"a required field", with("pins", ""), "pins: missing; it is required"},
        {"a required name", with("name", ""), "name: missing; it is required"},
        {"an empty name", with("name", "name = \"\""), "name: is empty"},
        {"both variants",
         std::string(kValidProfile).substr(0, std::string(kValidProfile).find("[variant.1]")),
         "variant.1: missing; it is required"},
        {"a variant's pass header", with(header, "", "[variant.1]"),
         "variant.1.pass_header: missing; it is required"},
        {"a type", with("width", "width = \"wide\""), "width: must be an integer, not a string"},
        {"a boolean", with("colour", "colour = 1"),
         "colour: must be true or false, not an integer"},
        {"a resolution", with("resolution", "resolution = [180]"),
         "resolution: must be an array of 2 integers"},
        {"no width", with("width", "width = 0"), "width: 0 is outside 1 to 65535"},
        {"no height", with("height", "height = 0"), "height: 0 is outside 1 to 65535"},
        {"five planes", with("planes", "planes = 5"), "planes: 5 is outside 1 to 4"},
        {"nine pins", with("pins", "pins = 9"), "pins: 9 is not a multiple of 8"},
        {"no pins", with("pins", "pins = 0"), "pins: 0 is too few; graphics print at least 8"},
        {"a pass above 16 bits", with("width", "width = 21848"),
         "width: 21848 dots (2731 bytes a row) x 24 pins make a pass of 65544 bytes"},
        {"a short column buffer", with("column_buffer", "column_buffer = 4319"),
         "column_buffer: 4319 is less than one pass, 4320 bytes"},
        {"a long command", with("advance", "advance = \"0D 1B 4A 18 0D 1B 4A 18 0D 1B\""),
         "advance: 10 bytes; at most 9 fit"},
        {"a command that is not hex", with("advance", "advance = \"0D 1B 4\""),
         "advance: \"0D 1B 4\" is not hex bytes"},
        {"no advance", with("advance", "advance = \"\""), "advance: is empty"},
        {"a header without its count", with(header, "pass_header = \"1B 2A 27\""),
         "variant.0.pass_header: must end in its two count bytes"},
        {"an empty header", with(header, "pass_header = \"\"", "[variant.1]"),
         "variant.1.pass_header: must end in its two count bytes"},
        {"ESC * 0", with(header, "pass_header = \"1B 2A 00 00 00\""),
         "variant.0.pass_header: byte 3 is 00 ahead of the two count bytes"},
        {"a colour header without its colour byte", withColour("1B 2A 27 00 00"),
         "variant.0.pass_header: with colour = true the colour byte"},
        {"a colour byte 0", withColour("0D 1B 72 00 1B 2A 27 00 00"),
         "variant.0.pass_header: byte 4 is 00 ahead of the two count bytes"},
        {"a trailer without setup", with("setup", "setup = \"\"", "[variant.1]"),
         "variant.1.setup: is empty, but trailer_byte 256 needs a setup command"},
        {"a short font sub-block", fontSizes("4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 3, 0, 0"),
         "font.sizes[11]: 3 bytes; sub-blocks 0 to 11 hold at least the 4 bytes"},
        {"too much font data", fontSizes("4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 65535, 0"),
         "font.sizes: the sub-blocks come to 65583 bytes"},
        {"thirteen sizes", fontSizes("4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4"),
         "font.sizes: must be an array of 14 integers"},
        {"font data past its sub-block",
         plus("[font]\ndata = [\"00 00 00 00\", \"01 02 03 04 05\"]\n"),
         "font.data[1]: 5 bytes do not fit sub-block 1 of 4"},
        {"a record key past its room", plus("[font]\nkey_100 = \"" + thirteenBytes + "\"\n"),
         "font.key_100: 13 bytes; at most 12 fit"},
        {"a fixed width beyond a byte", plus("[text]\nfixed_width = 256\n"),
         "text.fixed_width: 256 is outside 0 to 255"},
        {"a missing width table", plus("[text]\nwidth_table = \"widths.bin\"\n"),
         "text.width_table: cannot read widths.bin: it is not beside the profile"},
        {"a field's mistake ahead of a missing width table",
         replaceLine(plus("[text]\nwidth_table = \"widths.bin\"\n"), "pins", "pins = 12"),
         "pins: 12 is not a multiple of 8"},
        {"three-way interleave", twoPass("column_interleave", "column_interleave = 3"),
         "column_interleave: 3 is outside 1 to 2"},
        {"two passes on one plane", twoPass("planes", "planes = 1"),
         "planes: 1, but column_interleave = 2 prints the even columns on plane 0"},
        {"two passes in colour", twoPass("colour", "colour = true"),
         "colour: must be false with column_interleave = 2"},
        {"a second pass that does not return the carriage",
         twoPass("pass_header", "pass_header = \"1B 2A 28 00 00\"", "[variant.1]"),
         "variant.1.pass_header: must start with CR (0D) with column_interleave = 2"},
        {"a misspelt field", with("colour", "colur = false"), "colur: unknown field (line 5)"},
        // What a message quotes keeps to one line, whatever escapes the TOML held.
        {"a line break in a key", with("colour", "\"col\\nour\" = false"),
         "col\\nour: unknown field (line 5)"},
        {"a line break in a command", with("advance", "advance = \"0D\\n1B\""),
         "advance: \"0D\\n1B\" is not hex bytes"},
        {"an ESC in font data", plus("[font]\ndata = [\"1B\\u001B\"]\n"),
         "font.data[0]: \"1B\\x1B\" is not hex bytes"},
        {"a misspelt variant", plus("[variant.2]\npass_header = \"1B 2A 27 00 00\"\n"),
         "variant.2: unknown table"},
        {"a misspelt table", plus("[txt]\nwidth_unit = 360\n"), "txt: unknown table"},
        {"a misspelt font field", plus("[font]\nsize = 4\n"), "font.size: unknown field"},
        {"a misspelt speed field", plus("[speed]\ndraft = [1, 2, 3, 4, 5]\n"),
         "speed.draft: unknown field"},
        {"a misspelt variant field", with("setup", "set_up = \"1B 55 01\""),
         "variant.0.set_up: unknown field"},
    };
}

TEST(ProfileValidation, EveryRuleRefusesWithOneLineNamingFileAndField) {
    ScratchFolder folder;
    for (const BadProfile& bad : badProfiles()) {
        // The file name is the same for each case, so this label is what tells a failing case from
        // the others.
        SCOPED_TRACE(bad.what);
        // Each round overwrites the same file. The path is also the start of the expected message,
        // since a refusal names the file first.
        const std::string path = folder.write("bad.toml", bad.text);
        host::ProfileError error;
        // A check that does not end the test, so one profile wrongly accepted does not hide the
        // cases after it.
        EXPECT_FALSE(host::loadProfile(path, &error).has_value());
        const std::string expected = path + ": " + bad.message;
        // Only the start is compared, because several messages go on after the part given in the
        // table. A message shorter than expected is compared whole and simply differs.
        EXPECT_EQ(error.message.substr(0, expected.size()), expected) << error.message;
        // Searches the whole message, including the part the table leaves out. The cases with a
        // line break in a key or a command are the ones that would fail here if quoted text were
        // not escaped.
        EXPECT_EQ(error.message.find('\n'), std::string::npos);
    }
}

TEST(ProfileValidation, SyntaxErrorsAndMissingFilesNameTheFile) {
    ScratchFolder folder;
    // The doubled equals sign is a syntax error, so the parser stops before any rule about pins is
    // reached.
    const std::string path = folder.write("broken.toml", with("pins", "pins = = 24"));
    host::ProfileError error;
    EXPECT_FALSE(host::loadProfile(path, &error));
    // The four characters after the path are the colon, the line number 8, a colon and a blank.
    // What follows is the parser's own wording and is left unchecked.
    EXPECT_EQ(error.message.substr(0, path.size() + 4), path + ":8: ") << error.message;
    // The parser quotes the text it stopped at, here up to a line break.
    const std::string cut = folder.write("cut.toml", with("colour", "colour = t"));
    EXPECT_FALSE(host::loadProfile(cut, &error));
    // The whole message is compared this time. The line break the parser quotes must appear as a
    // backslash and an n, two characters, so that the message stays on one line.
    EXPECT_EQ(error.message, cut + ":5: Error while parsing boolean: expected 'true', saw 't\\n'");

    EXPECT_FALSE(host::loadProfile((folder.path() / "absent.toml").string(), &error));
    // The reason at the end is the system's own text for a file that does not exist.
    EXPECT_EQ(error.message, (folder.path() / "absent.toml").string() +
                                 ": cannot read the profile: No such file or directory");
    // A folder opens for reading; reading it is what fails.
    EXPECT_FALSE(host::loadProfile(folder.path().string(), &error));
    EXPECT_EQ(error.message, folder.path().string() + ": cannot read the profile: Is a directory");
}

// The rules stop exactly at their limits.
TEST(ProfileValidation, LimitsThemselvesAreAccepted) {
    ScratchFolder folder;
    // The counterparts of the refusals above, each right at its limit. One more row byte adds 24
    // bytes to a pass, so 65,520 is the largest pass of 24 pins below 65,536. The font sizes are
    // twelve times 4 plus 65,487, which is 65,535. The colour header has 01 where the refused one
    // has 00.
    const std::string cases[] = {
        with("width", "width = 21840"),                 // 2730 x 24 = 65,520 bytes a pass
        with("column_buffer", "column_buffer = 4320"),  // exactly a pass
        with("planes", "planes = 4"),
        with("advance", "advance = \"0D 1B 4A 18 0D 1B 4A 18 0D\""),  // nine bytes
        fontSizes("4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 65487, 0"),    // 65,535 bytes of font data
        withColour("0D 1B 72 01 1B 2A 27 00 00"),
        twoPass(),
    };
    for (const std::string& text : cases) {
        host::ProfileError error;
        EXPECT_TRUE(host::loadProfile(folder.write("edge.toml", text), &error)) << error.message;
    }
}

// A copy of a bundled profile finds the bundled width table; a table beside the profile
// comes first, and is refused when it is shorter than the text job needs.
TEST(ProfileValidation, WidthTablesAreFoundBesideTheProfileThenAmongTheBundledOnes) {
    ScratchFolder folder;
    const std::string bundledPath = host::resolveProfilePath("lq-180");
    // Only the profile is copied, not its width table, so the first load has to find the table
    // elsewhere.
    const std::string copy = folder.write("copy.toml", testing_support::readFile(bundledPath));
    const std::string beside = (folder.path() / "lq-roman.widths").string();
    host::ProfileError error;
    const auto loaded = host::loadProfile(copy, &error);
    ASSERT_TRUE(loaded) << error.message;
    // The path is that of the table in the bundled profile's folder, which shows where the loader
    // went on to look.
    EXPECT_EQ(loaded->text.widthTable,
              (std::filesystem::path(bundledPath).parent_path() / "lq-roman.widths").string());

    // The sizes stand around the limit: an empty file, which has a message of its own, then one
    // byte too few, then exactly enough.
    const struct {
        std::size_t bytes;
        std::string problem;  // "" when the profile loads with the table beside it
    } cases[] = {
        {0, beside + ": the width table is empty"},
        {365, beside + ": 365 bytes; a width table at table_position 0 needs 366"},
        {366, ""},
    };
    for (const auto& c : cases) {
        // Only the length differs between the rounds. The file is written after the first load
        // above, which needed the folder to be without one, and the next round replaces it.
        folder.write("lq-roman.widths", std::string(c.bytes, '\x1E'));
        const auto profile = host::loadProfile(copy, &error);
        if (c.problem.empty()) {
            ASSERT_TRUE(profile) << error.message;
            // The bundled table would also have loaded, so the path is checked to see that the one
            // beside the profile was taken.
            EXPECT_EQ(profile->text.widthTable, beside);
        } else {
            // A table that is there but too short ends the search: the loader refuses the profile
            // and does not go on to the bundled table.
            EXPECT_FALSE(profile) << c.bytes;
            // Two paths appear in the message: the profile's first, then the field, then the path
            // of the table at fault.
            EXPECT_EQ(error.message, copy + ": text.width_table: " + c.problem);
        }
    }
}

}  // namespace

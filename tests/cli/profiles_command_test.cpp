// pinprint profiles and pinprint profiles show, run as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/profile/profile.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/profile_files.hpp"
#include "tests/support/shell_command.hpp"

namespace {

// The exit code and merged text of one run. Tests that must tell standard output from standard
// error call testing_support::runPinprint, whose result keeps them apart as out and err.
struct CommandRun {
    int exitCode;
    std::string output;  // stdout, then stderr
};

// The arguments are pasted unquoted into a shell command, so a path with a space in it would split
// into two words. The redirection folds standard error into the captured text, so one string can
// be checked for both streams.
CommandRun pinprint(const std::string& arguments) {
    const std::string command = std::string(PINPRINT_CLI_PATH) + " " + arguments + " 2>&1";
    CommandRun run{-1, {}};
    run.exitCode = testing_support::runCapturingOutput(command, &run.output);
    return run;
}

TEST(ProfilesCommand, ListsEveryBundledProfileByStemAndName) {
    const CommandRun run = pinprint("profiles");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const std::string& stem : host::bundledProfiles()) {
        const auto profile = host::loadProfile(host::resolveProfilePath(stem), nullptr);
        ASSERT_TRUE(profile);
        // The trailing space ends the stem: a search for "lq-360 " cannot stop at the line of
        // lq-360-2pass.
        const std::size_t line = run.output.find(stem + " ");
        ASSERT_NE(line, std::string::npos) << stem;
        const std::size_t end = run.output.find('\n', line);
        // The name is sought between the stem and that line's newline, so a name printed beside
        // another stem does not count.
        EXPECT_NE(run.output.substr(line, end - line).find(profile->name), std::string::npos);
    }
}

TEST(ProfilesCommand, ShowPrintsResolvedValuesOrTheOneLineError) {
    const CommandRun json = pinprint("profiles show lq-180 --json");
    EXPECT_EQ(json.exitCode, 0) << json.output;
    EXPECT_NE(json.output.find("\"column_buffer\" : 4320"), std::string::npos) << json.output;
    EXPECT_NE(json.output.find("\"pass_header\" : \"1B 2A 27 00 00\""), std::string::npos);

    profile_test::ScratchFolder folder;
    // One line of a valid profile is replaced, so the pins value is what gets refused: 9 divided
    // by 8 leaves 1.
    const std::string bad = folder.write(
        "lq.toml", profile_test::replaceLine(profile_test::kValidProfile, "pins", "pins = 9"));
    const CommandRun refused = pinprint("profiles show " + bad);
    EXPECT_EQ(refused.exitCode, 2);
    // rfind from position 0 matches at the very start or not at all, so this is a starts-with test
    // that leaves the rest of the line open.
    EXPECT_EQ(refused.output.rfind("pinprint: " + bad + ": pins: 9 is not a multiple of 8", 0), 0u)
        << refused.output;
    // The first newline must also be the last character, which makes this one line. Empty output
    // would match too, since size() - 1 wraps to npos; the prefix check above rules that out.
    EXPECT_EQ(refused.output.find('\n'), refused.output.size() - 1);

    const CommandRun unknown = pinprint("profiles show no-such-profile");
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(
        unknown.output.rfind("pinprint: no-such-profile: no bundled profile has that name", 0), 0u)
        << unknown.output;
}

// A misspelt or cut-short bundled name suggests the nearest bundled profile; a name near
// none says where the names are.
TEST(ProfilesCommand, AMisspeltProfileNameSuggestsTheNearestBundledOne) {
    const std::string out = testing_support::scratchDirectory("misspelt-profile") + "/out.prn";
    // The names miss by different amounts: lq180 lacks a hyphen, lq-180-color one letter,
    // lq-360-2p the last three. epson is near no stem, so its message points to the list instead.
    const struct {
        std::string arguments;
        std::string line;
    } cases[] = {
        {"draw " + std::string(PINPRINT_SOURCE_DIR) + "/examples/hello.draw --profile lq180 -o " +
             out,
         "pinprint: lq180: no bundled profile has that name; did you mean lq-180?\n"},
        {"profiles show lq-180-color",
         "pinprint: lq-180-color: no bundled profile has that name; did you mean lq-180-colour?\n"},
        {"profiles show lq-360-2p",
         "pinprint: lq-360-2p: no bundled profile has that name; did you mean lq-360-2pass?\n"},
        {"profiles show epson",
         "pinprint: epson: no bundled profile has that name; pinprint profiles lists them\n"},
    };
    for (const auto& c : cases) {
        const CommandRun run = pinprint(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << c.arguments;
        EXPECT_EQ(run.output, c.line) << c.arguments;
    }
    // The draw case names this file, so a bad profile name has to be refused before the output is
    // created.
    EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(ProfilesCommand, ShowTakesACopyOfABundledProfileAndSuggestsTheBundledName) {
    const std::string dir = testing_support::scratchDirectory("profiles-copy");
    std::filesystem::copy_file(host::resolveProfilePath("lq-180"), dir + "/my.toml");
    const auto bundled = testing_support::runPinprint("profiles show lq-180");
    const auto copy = testing_support::runPinprint("profiles show " + dir + "/my.toml");
    EXPECT_EQ(copy.exitCode, 0) << copy.err;
    // The same values, the bundled width table included; only the heading names the file.
    const auto values = [](const std::string& shown) { return shown.substr(shown.find('\n')); };
    // Without a newline, find returns npos and substr throws, so two empty outputs fail the test
    // instead of comparing equal.
    EXPECT_EQ(values(copy.out), values(bundled.out));

    // With the .toml ending the name is reported as a missing file, whereas a bare unknown stem is
    // reported as an unknown bundled name.
    const auto misnamed = testing_support::runPinprint("profiles show lq-180.toml");
    EXPECT_EQ(misnamed.exitCode, 2);
    EXPECT_EQ(misnamed.err,
              "pinprint: lq-180.toml: no such file; the bundled profile is named lq-180\n");
}

TEST(ProfilesCommand, SaysWhereItLookedWhenThereAreNoBundledProfiles) {
    const std::string dir = testing_support::scratchDirectory("profiles-folder");
    std::filesystem::create_directory(dir + "/empty");
    std::filesystem::create_directory(dir + "/one");
    std::filesystem::copy_file(host::resolveProfilePath("fx-60"), dir + "/one/fx-60.toml");
    const struct {
        std::string folder;
        std::string arguments;
        int exitCode;
        std::string out;
        std::string err;
    } cases[] = {
        {dir + "/none", "profiles", 2, "",
         "pinprint: no bundled profiles: PINPRINT_PROFILE_DIR names " + dir +
             "/none, which is not a folder\n"},
        {dir + "/none", "draw examples/hello.draw --profile fx-60 -o -", 2, "",
         "pinprint: fx-60: no bundled profiles: PINPRINT_PROFILE_DIR names " + dir +
             "/none, which is not a folder\n"},
        {dir + "/empty", "profiles", 2, "",
         "pinprint: no bundled profiles: " + dir + "/empty holds no .toml files\n"},
        {dir + "/one", "profiles", 0, "fx-60            Generic 9-pin, 60 x 72 dpi\n", ""},
    };
    for (const auto& c : cases) {
        // The run starts in the source folder so that the relative examples/hello.draw is found,
        // and the bundled folder is replaced through the environment, not by an option.
        const auto run = testing_support::runPinprintIn(
            PINPRINT_SOURCE_DIR, "PINPRINT_PROFILE_DIR=" + c.folder, c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.folder << " " << c.arguments;
        EXPECT_EQ(run.out, c.out) << c.folder << " " << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.folder << " " << c.arguments;
    }
}

}  // namespace

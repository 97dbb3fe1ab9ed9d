// pinprint profiles: list the bundled printer profiles; `show` validates one and prints its
// resolved values.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/profile/profile.hpp"
#include "host/profile/profile_describe.hpp"
#include "host/runtime/one_line.hpp"

namespace cli {

namespace {

struct ProfilesOptions {
    std::string profile;
    bool json = false;
};

// One line a profile: its stem, then its name. A bundled profile that fails to load is
// reported on stderr and makes the exit code 2; the others are still listed.
int runList() {
    std::vector<std::string> stems;
    std::string problem;
    if (!host::listBundledProfiles(&stems, &problem)) {
        reportError(problem);
        return kExitBadInput;
    }
    int exitCode = kExitDone;
    // The names line up in a column at least 16 wide, past the longest stem.
    std::size_t column = 16;
    for (const std::string& stem : stems) column = std::max(column, stem.size());
    for (const std::string& stem : stems) {
        host::ProfileError error;
        const auto profile = host::loadProfile(host::resolveProfilePath(stem), &error);
        if (!profile) {
            reportError(error.message);
            exitCode = kExitBadInput;
            continue;
        }
        std::printf("%-*s %s\n", static_cast<int>(column), host::oneLine(stem).c_str(),
                    host::oneLine(profile->name).c_str());
    }
    return exitCode;
}

int runShow(const ProfilesOptions& options) {
    host::ProfileError error;
    const auto profile = host::loadProfileValue(options.profile, &error);
    if (!profile) {
        reportError(error.message);
        return kExitBadInput;
    }
    const std::string text =
        options.json ? host::profileJson(*profile) : host::profileToml(*profile);
    std::fputs(text.c_str(), stdout);
    return kExitDone;
}

}  // namespace

void addProfilesCommand(CLI::App& app, std::function<int()>& selected) {
    auto options = std::make_shared<ProfilesOptions>();
    CLI::App* command = app.add_subcommand("profiles", "List the bundled printer profiles");
    command->require_subcommand(0, 1);
    CLI::App* show =
        command->add_subcommand("show", "Validate a printer profile and print its resolved values");
    show->add_option("profile", options->profile,
                     "A bundled profile's name, or a path (containing / or ending in .toml)")
        ->required();
    show->add_flag("--json", options->json, "Print the values as JSON");
    command->callback([options, show, &selected] {
        selected = [options, show] { return *show ? runShow(*options) : runList(); };
    });
}

}  // namespace cli

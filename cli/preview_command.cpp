// pinprint preview: draw what an ESC/P stream prints, as PNG, PBM or PPM pictures.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/job/page_length.hpp"
#include "host/job/stop_signal.hpp"
#include "host/profile/profile.hpp"
#include "preview/preview.hpp"

namespace cli {

namespace {

// Unset values carry meaning: an empty resolution selects the profile's grid, page 0 leaves the
// request's page alone, and pins stays 0 unless a resolution came with it.
struct PreviewOptions {
    std::string input;
    std::string output;
    std::string profile;
    std::vector<std::uint32_t> resolution;
    std::uint32_t pins = 0;
    std::string plane;
    int page = 0;
    std::string pageLength;
    bool strictEscP2 = false;
    bool stats = false;
};

void report(const std::string& line) {
    reportError(line);
}

// The grid of --resolution and --pins, or of the profile (a bundled name or a path), whose
// path goes to `profilePath`.
std::optional<preview::ProfileGrid> chooseGrid(const PreviewOptions& options,
                                               std::string* profilePath) {
    // The option takes exactly two numbers and needs --pins, so both elements exist and pins is
    // set. For example, "--resolution 360,180 --pins 24" gives the grid 360, 180, 24. profilePath
    // stays empty, which later tells runPreview that there is no profile to take speeds from.
    if (!options.resolution.empty()) {
        preview::ProfileGrid grid;
        grid.grid = {options.resolution[0], options.resolution[1], options.pins};
        return grid;
    }
    const std::string value = options.profile.empty() ? host::kDefaultProfileStem : options.profile;
    const std::string path = host::resolveProfilePath(value);
    std::error_code missing;
    // A path that differs from the value was resolved from a name, so a missing file is reported
    // as an unknown profile, with the bundled ones listed. A path used as typed goes on to
    // readProfileGrid, which reports its own error.
    if (path != value && !std::filesystem::exists(path, missing)) {
        report(host::unknownProfileMessage(value, host::bundledProfiles()));
        return std::nullopt;
    }
    std::string error;
    const auto tables = host::bundledProfileFolder(nullptr);
    auto grid = preview::readProfileGrid(path, &error, tables.value_or(""));
    if (!grid) report(error);
    *profilePath = path;
    // May be empty, with the error already reported; profilePath is then set all the same, but the
    // caller gives up before using it.
    return grid;
}

// --page-length, as print and text take it (at most 100 in, dots of the grid too), within
// what a picture holds; false after reporting a length that is not.
bool cutPages(const std::string& text, preview::RenderOptions* render) {
    std::string error;
    const auto length = host::parsePageLength(text, &error);
    // onGrid runs only on a length that parsed, and either one fills the error reported here.
    if (!length || !host::onGrid(*length, render->grid.verticalDpi, &error)) {
        report(error);
        return false;
    }
    const auto nanometres = static_cast<std::int64_t>(length->nanometres);
    const auto dots = static_cast<std::int64_t>(length->dotThousandths);
    // This error does not name the option, so it is wrapped with the flag and the text typed,
    // unlike the two above.
    render->pageLength = preview::pageLengthUnits(nanometres, dots, render->grid, &error);
    if (!render->pageLength) {
        report(host::lengthMessage("--page-length", text, error));
        return false;
    }
    render->pageLengthNanometres = nanometres;
    return true;
}

int runPreview(const PreviewOptions& options) {
    // Statistics alone are a complete result, so only without --stats must a picture be named.
    if (options.output.empty() && !options.stats) {
        report("--output is required");
        return kExitBadInput;
    }
    std::string profilePath;
    const auto grid = chooseGrid(options, &profilePath);
    if (!grid) return kExitBadInput;
    preview::PreviewRequest request;
    request.input = options.input;
    request.output = options.output;
    request.render.grid = grid->grid;
    request.render.widthTable = grid->widthTable;
    request.render.strictRelativeFeed = options.strictEscP2;
    // cutPages reads the grid from the render options, so the grid has to be stored there first.
    if (!options.pageLength.empty() && !cutPages(options.pageLength, &request.render)) {
        return kExitBadInput;
    }
    // These names must match the ones --plane accepts in addPreviewCommand. A name missing here
    // would be accepted and then ignored. Without --plane nothing matches, and the request keeps
    // its default.
    const std::pair<const char*, preview::Plane> planes[] = {{"yellow", preview::Plane::Yellow},
                                                             {"magenta", preview::Plane::Magenta},
                                                             {"cyan", preview::Plane::Cyan},
                                                             {"black", preview::Plane::Black}};
    for (const auto& [name, plane] : planes) {
        if (options.plane == name) request.plane = plane;
    }
    if (options.page > 0) request.page = options.page;
    request.stopRequested = host::stopSignalled;
    preview::StreamStats stats;
    if (options.stats) {
        std::string error;
        // With --resolution there is no profile, so typical speeds for that number of pins stand
        // in. Wrapping them in an optional gives both branches the same type, and only the profile
        // branch can come back empty.
        const auto speeds = profilePath.empty()
                                ? std::optional(preview::typicalSpeeds(grid->grid.pins))
                                : preview::readProfileSpeeds(profilePath, &error);
        if (!speeds) {
            report(error);
            return kExitBadInput;
        }
        request.render.speeds = *speeds;
        // The request keeps a pointer to the local stats, which must therefore live until
        // previewFile has returned and the text is printed.
        request.render.stats = &stats;
    }

    // The lambda limits the in-progress guard to the drawing itself: it is gone before the
    // messages are printed, and outcome can still be const.
    const preview::PreviewOutcome outcome = [&] {
        const host::JobInProgress inProgress;  // a signal now stops it, leaving no temporary
        return preview::previewFile(request);
    }();
    for (const std::string& warning : outcome.warnings) report("warning: " + warning);
    // Checked before the plain error, because a stopped run also explains itself in error but
    // needs the exit code of its signal.
    if (outcome.stopped) {
        return reportStopped(outcome.error);
    }
    if (!outcome.error.empty()) {
        report(outcome.error);
        return kExitBadInput;
    }
    if (options.stats) std::fputs(preview::describeStats(stats).c_str(), stdout);
    return kExitDone;
}

}  // namespace

void addPreviewCommand(CLI::App& app, std::function<int()>& selected) {
    auto options = std::make_shared<PreviewOptions>();
    CLI::App* command =
        app.add_subcommand("preview", "Draw what an ESC/P print stream prints, as pictures");
    command->add_option("IN", options->input, "The print stream (- for standard input)")
        ->required();
    command->add_option("-o,--output", options->output,
                        "The picture: a .png, .pbm or .ppm file (optional with --stats)");
    command->add_flag("--stats", options->stats,
                      "Print each page's bytes, head passes, head travel, paper feed and "
                      "estimated printing time (from the profile's [speed])");
    auto* profile = command->add_option(
        "--profile", options->profile,
        "The printer's profile, for its dot grid: a bundled name or a .toml path (default " +
            std::string(host::kDefaultProfileStem) + ")");
    auto* resolution =
        command->add_option("--resolution", options->resolution, "The dot grid: H,V dots an inch")
            ->delimiter(',')
            ->expected(2)
            ->check(CLI::Range(preview::kMinDpi, preview::kMaxDpi));
    auto* pins = command
                     ->add_option("--pins", options->pins,
                                  "Pins of the print head: 24 or more read 24-pin units")
                     ->check(CLI::Range(1u, preview::kMaxPins));
    // The grid comes either from these two together or from a profile. "--pins 24" alone is a
    // usage error, and so is --resolution beside --profile.
    resolution->needs(pins)->excludes(profile);
    pins->needs(resolution);
    command->add_option("--plane", options->plane, "One band of the ribbon, as a bilevel picture")
        ->check(CLI::IsMember({"black", "yellow", "magenta", "cyan"}));
    // Counting starts at 1, which leaves 0 free to mean that no page was chosen.
    command->add_option("--page", options->page, "Write page N alone")
        ->check(CLI::Range(1, preview::kMaxPages));
    command->add_option("--page-length", options->pageLength,
                        "Cut the paper into pages this long: 11in, 297mm or dots");
    command->add_flag("--strict-esc-p2", options->strictEscP2,
                      "Count ESC ( v in 1/360 inch, as an ESC/P2 printer does, even in streams "
                      "that set no unit");
    command->final_callback(
        [options, &selected] { selected = [options] { return runPreview(*options); }; });
}

}  // namespace cli

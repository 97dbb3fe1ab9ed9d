// pinprint demo: print the bundled test page with a profile (the default one unless told)
// into out/demo.prn, and draw what that stream prints into out/demo.png beside it. Needs no
// input; `make demo` runs it.
#include <filesystem>
#include <memory>
#include <string>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/print/demo_page.hpp"
#include "host/print/print_job.hpp"
#include "host/runtime/one_line.hpp"
#include "preview/preview.hpp"

namespace cli {

namespace {

constexpr const char* kDemoOutput = "out/demo.prn";

struct DemoOptions {
    JobOptions job;
    bool noPicture = false;
};

// The picture of the stream at `stream`, beside it with .png for its extension.
int drawPicture(const std::string& stream, const host::Profile& profile) {
    std::string error;
    // The same lookup the preview command makes: a missing bundled folder is passed on as an empty
    // string instead of being an error at this point.
    const auto tables = host::bundledProfileFolder(nullptr);
    const auto grid = preview::readProfileGrid(profile.path, &error, tables.value_or(""));
    if (!grid) {
        reportError(error);
        return kExitBadInput;
    }
    preview::PreviewRequest request;
    request.input = stream;
    // Only the last extension is swapped, so out/demo.prn gives out/demo.png; a name without one,
    // such as out/demo, gets .png added.
    request.output = std::filesystem::path(stream).replace_extension(".png").string();
    request.render.grid = grid->grid;
    request.render.widthTable = grid->widthTable;
    const preview::PreviewOutcome outcome = preview::previewFile(request);
    // Warnings go out before the error is looked at, so they are seen even when the drawing fails.
    for (const std::string& warning : outcome.warnings) reportError("warning: " + warning);
    if (!outcome.error.empty()) {
        reportError(outcome.error);
        return kExitBadInput;
    }
    std::printf("%s: the picture of what it prints\n", host::oneLine(request.output).c_str());
    return kExitDone;
}

int runDemo(DemoOptions options) {
    // The default file is filled in only when neither destination was given. With --device the
    // output stays empty, which also makes toFile false below.
    if (options.job.output.empty() && options.job.device.empty()) {
        options.job.output = kDemoOutput;
    }
    const std::string& output = options.job.output;
    // False for standard output and for a device. The job then creates no folder, prints no
    // summary and draws no picture; with "-" the summary would land in the print stream itself.
    const bool toFile = !output.empty() && output != "-";
    if (toFile) {
        std::error_code ignored;
        // A bare name such as demo.prn has an empty parent and needs no folder. The error_code
        // overload keeps a failed creation from throwing, and the job goes on to try the output.
        const auto folder = std::filesystem::path(output).parent_path();
        if (!folder.empty()) std::filesystem::create_directories(folder, ignored);
    }
    host::JobRunnerOptions runnerOptions;
    // The cli:: is needed because the local variable of the same name hides the function.
    if (!cli::runnerOptions(options.job, &runnerOptions)) return kExitBadInput;
    host::JobRunner runner(runnerOptions);
    host::JobReport report;
    if (!runner.prepare(&report)) return reportJob(report);
    const host::Profile& profile = runner.profile();

    // The page is built from the profile in use, so prepare must have succeeded before this point.
    host::PrintOptions print;
    print.files.push_back({"the demo page", host::demoPagePdf(profile)});
    const int exitCode = reportJob(host::printPictures(runner, print));
    if (exitCode != kExitDone || !toFile) return exitCode;
    std::error_code ignored;
    std::printf("%s: %ju bytes of ESC/P for %s\n", host::oneLine(output).c_str(),
                static_cast<std::uintmax_t>(std::filesystem::file_size(output, ignored)),
                host::oneLine(profile.stem).c_str());
    return options.noPicture ? kExitDone : drawPicture(output, profile);
}

}  // namespace

void addDemoCommand(CLI::App& app, std::function<int()>& selected) {
    // CLI11 writes the parsed values into these fields after this function has returned, so the
    // callbacks share ownership of them.
    auto options = std::make_shared<DemoOptions>();
    CLI::App* command =
        app.add_subcommand("demo", std::string("Print the bundled test page, by default to ") +
                                       kDemoOutput + " with its picture beside it");
    addJobOptions(*command, options->job);
    command->add_flag("--no-picture", options->noPicture, "Do not draw the stream's picture");
    command->final_callback(
        [options, &selected] { selected = [options] { return runDemo(*options); }; });
}

}  // namespace cli

// pinprint text: print a UTF-8 text file in the printer's own fonts, wrapped to the
// profile's printable width.
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/job/job_runner.hpp"
#include "host/runtime/whole_file.hpp"
#include "host/text/text_job.hpp"

namespace cli {

namespace {

struct TextOptions {
    std::string file;  // "-" for standard input
    JobOptions job;
    bool justify = false;
    bool fixedPitch = false;
    bool noFormFeed = false;
};

int runText(const TextOptions& options) {
    host::JobRunnerOptions runnerOptions;
    if (!cli::runnerOptions(options.job, &runnerOptions)) return kExitBadInput;
    runnerOptions.formFeed = !options.noFormFeed;
    host::JobRunner runner(runnerOptions);
    host::JobReport report;
    if (!runner.prepare(&report)) return reportJob(report);
    std::string text;
    std::string error;
    if (!host::readWholeFile(options.file, &text, &error)) {
        reportError(options.file + ": cannot read the text: " + error);
        return kExitBadInput;
    }
    return reportJob(runner.run([&](host::JobContext& context) {
        host::TextJobOptions jobOptions;
        jobOptions.inputName = options.file;
        jobOptions.justify = options.justify;
        jobOptions.fixedPitch = options.fixedPitch;
        jobOptions.formFeed = context.options.formFeed;
        jobOptions.retry = context.options.retry;
        return host::printText(context.host, context.profile, text, jobOptions, &context.warnings);
    }));
}

}  // namespace

void addTextCommand(CLI::App& app, std::function<int()>& selected) {
    auto options = std::make_shared<TextOptions>();
    CLI::App* command =
        app.add_subcommand("text", "Print a UTF-8 text file in the printer's fonts");
    command->add_option("FILE", options->file, "The text, - for standard input")->required();
    addJobOptions(*command, options->job);
    command->add_flag("--justify", options->justify,
                      "Stretch every wrapped line to the margin (proportional fonts)");
    command->add_flag("--fixed-pitch", options->fixedPitch,
                      "Print in the fixed pitch even where the profile has a width table");
    command->add_flag("--no-form-feed", options->noFormFeed, "Do not eject the last page");
    command->final_callback(
        [options, &selected] { selected = [options] { return runText(*options); }; });
}

}  // namespace cli

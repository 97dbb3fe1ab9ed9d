// pinprint text: print a text file (UTF-8, or the charset --encoding names) in the printer's
// own fonts, wrapped to the profile's printable width or the paper's.
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/job/job_runner.hpp"
#include "host/job/page_length.hpp"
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
    std::string pageLength;
    int cpi = 0;
    int lpi = 0;
    std::vector<std::string> margins;  // top, right, bottom, left as CSS gives them
    std::string encoding = "utf-8";
};

// --margins: one length for all four, two for top and bottom then the sides, or four from
// the top clockwise. False after reporting a bad one.
bool parseMargins(const std::vector<std::string>& given, host::TextPageOptions* page) {
    if (given.empty()) return true;
    if (given.size() != 1 && given.size() != 2 && given.size() != 4) {
        reportError(
            "--margins: give one length, two (top and bottom, then the sides) or four "
            "(top, right, bottom, left)");
        return false;
    }
    std::uint32_t points[4];
    for (std::size_t side = 0; side < 4; ++side) {
        const std::string& text = given[side % given.size()];
        std::string error;
        const auto nanometres = host::parseLengthNanometres(text, "--margins", &error);
        if (!nanometres) {
            reportError(error);
            return false;
        }
        // To the nearest point, as CUPS gives its margins.
        points[side] = static_cast<std::uint32_t>(
            (*nanometres * 72 + host::kNanometresPerInch / 2) / host::kNanometresPerInch);
    }
    page->topMarginPoints = points[0];
    page->rightMarginPoints = points[1];
    page->bottomMarginPoints = points[2];
    page->leftMarginPoints = points[3];
    return true;
}

int runText(const TextOptions& options) {
    host::JobRunnerOptions runnerOptions;
    if (!cli::runnerOptions(options.job, &runnerOptions)) return kExitBadInput;
    runnerOptions.formFeed = !options.noFormFeed;
    host::TextPageOptions page;
    page.charactersPerInch = options.cpi;
    page.linesPerInch = options.lpi;
    if (!parseMargins(options.margins, &page)) return kExitBadInput;
    const auto charset = host::textCharsetNamed(options.encoding);
    if (!charset) {
        reportError("--encoding " + options.encoding + ": choose " + host::kTextCharsetChoices);
        return kExitBadInput;
    }
    if (!options.pageLength.empty()) {
        std::string error;
        page.paperLength = host::parsePageLength(options.pageLength, &error);
        if (!page.paperLength) {
            reportError(error);
            return kExitBadInput;
        }
    }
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
        jobOptions.page = page;
        jobOptions.charset = *charset;
        jobOptions.formFeed = context.options.formFeed;
        jobOptions.retry = context.options.retry;
        jobOptions.stopRequested = context.options.stopRequested;
        return host::printText(context.host, context.profile, text, jobOptions, &context.warnings);
    }));
}

}  // namespace

void addTextCommand(CLI::App& app, std::function<int()>& selected) {
    auto options = std::make_shared<TextOptions>();
    CLI::App* command = app.add_subcommand("text", "Print a text file in the printer's fonts");
    command->add_option("FILE", options->file, "The text, - for standard input")->required();
    addJobOptions(*command, options->job);
    command->add_flag("--justify", options->justify,
                      "Stretch every wrapped line to the margin (proportional fonts)");
    command->add_flag("--fixed-pitch", options->fixedPitch,
                      "Print in the fixed pitch even where the profile has a width table");
    command->add_flag("--no-form-feed", options->noFormFeed, "Do not eject the last page");
    command
        ->add_option("--encoding", options->encoding,
                     "The text's charset: utf-8, latin1, cp437 or cp850")
        ->capture_default_str();
    command->add_option("--page-length", options->pageLength,
                        "Paper of this length (11in, 297mm): each page ends by feeding the rest");
    command->add_option("--cpi", options->cpi, "Fixed pitch: 10, 12 or 15 characters an inch")
        ->check(CLI::IsMember({10, 12, 15}));
    command->add_option("--lpi", options->lpi, "Lines an inch (default 6), kept exact")
        ->check(CLI::Range(1, 216));
    command
        ->add_option("--margins", options->margins,
                     "TOP[,RIGHT,BOTTOM,LEFT] lengths (0.5in, 10mm); the left in whole columns")
        ->delimiter(',')
        ->expected(1, 4);
    command->final_callback(
        [options, &selected] { selected = [options] { return runText(*options); }; });
}

}  // namespace cli

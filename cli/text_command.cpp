// pinprint text: print a text file (UTF-8, or the charset --encoding names) in the printer's
// own fonts, wrapped to the profile's printable width or the paper's.
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/job/job_runner.hpp"
#include "host/print/print_text.hpp"

namespace cli {

namespace {

// What the command line gave. Numbers and lengths stay as text until runText() passes them to
// setPrintOptions(), and an empty string is what a flag not given leaves behind.
struct TextOptions {
    std::string file;  // "-" for standard input
    JobOptions job;
    bool justify = false;
    bool fixedPitch = false;
    bool noFormFeed = false;
    std::string pageLength;
    std::string cpi;
    std::string lpi;
    std::vector<std::string> margins;  // top, right, bottom, left as CSS gives them
    std::string encoding = "utf-8";
    std::string copies;
};

// Puts the margins back into one comma-separated value: "0.5in" and "10mm" give "0.5in,10mm". No
// margins give "", like any other flag not given.
std::string joined(const std::vector<std::string>& values) {
    std::string text;
    for (const std::string& value : values) text += (text.empty() ? "" : ",") + value;
    return text;
}

// Fills the runner's options and the print options, and returns early if either has a bad value,
// so that no runner is made for it.
int runText(const TextOptions& given) {
    host::JobRunnerOptions runnerOptions;
    // The cli:: is needed because the local variable hides the function's name.
    if (!cli::runnerOptions(given.job, &runnerOptions)) return kExitBadInput;
    // Set after the call above has filled the options and before the runner is built from them.
    // The flag is worded the other way round, hence the negation.
    runnerOptions.formFeed = !given.noFormFeed;
    host::PrintOptions options;
    options.files.push_back({given.file, std::nullopt});
    // Every choice goes through the same table as text, so the two switches become "true" when
    // given and "" when not. A new flag for the print job needs an entry here as well as its
    // add_option below.
    const FlagValue flags[] = {
        {"--cpi", host::PrintOption::cpi, given.cpi},
        {"--lpi", host::PrintOption::lpi, given.lpi},
        {"--margins", host::PrintOption::margins, joined(given.margins)},
        {"--encoding", host::PrintOption::encoding, given.encoding},
        {"--page-length", host::PrintOption::pageLength, given.pageLength},
        {"--copies", host::PrintOption::copies, given.copies},
        {"--justify", host::PrintOption::justify, given.justify ? "true" : ""},
        {"--fixed-pitch", host::PrintOption::fixedPitch, given.fixedPitch ? "true" : ""}};
    if (!setPrintOptions(flags, &options)) return kExitBadInput;
    host::JobRunner runner(runnerOptions);
    return reportJob(host::printTextInput(runner, options));
}

}  // namespace

// Sets up the options and leaves the work in `selected`; the text is printed only when the caller
// runs that. The options are on the heap because CLI11 writes to the fields during the parse,
// after this function has returned.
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
                        "Paper of this length (11in, 297mm, or 1980 dots of the profile's grid): "
                        "each page ends by feeding the rest");
    command->add_option("--cpi", options->cpi, "Fixed pitch: 10, 12 or 15 characters an inch");
    command->add_option("--lpi", options->lpi, "Lines an inch (default 6), kept exact");
    // The delimiter splits one word into several values: "0.5in,10mm" arrives as two, which
    // joined() puts together again for the print option.
    command
        ->add_option("--margins", options->margins,
                     "TOP[,RIGHT,BOTTOM,LEFT] lengths (0.5in, 10mm, 36pt); the left in whole "
                     "columns")
        ->delimiter(',')
        ->expected(1, 4);
    command->add_option("--copies", options->copies,
                        "Print the text this many times, each from a page of its own");
    // Each lambda shares ownership of the options, so they remain when the app is gone but the
    // selected work is not. `selected` itself is only referred to and must outlast the parse.
    command->final_callback(
        [options, &selected] { selected = [options] { return runText(*options); }; });
}

}  // namespace cli

// pinprint print: print pictures (PNG, JPEG, Netpbm) and PDF documents, one page per
// image or PDF page, each flowing onto further pages when longer than a page.
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "cli/progress_line.hpp"
#include "cli/stream_figures.hpp"
#include "host/print/print_job.hpp"

namespace cli {

namespace {

// What the command line gave, still as text: the parser fills the fields, and printOptions() turns
// the ones that need it into print options. A field with no initial value stays empty when its
// flag is not given; the others start with the default the help shows.
struct PrintCommandOptions {
    std::vector<std::string> files;
    JobOptions job;
    PageOptions page;
    std::string pages;
    std::string dpi;  // a number, or "file"
    std::string scale;
    std::string scaling = "auto";
    std::string dither = "fs";
    std::string gamma = "1";
    std::string pageLength;
    std::string render = "graphics";
    std::string textQuality = "letter";
    std::string copies;
    bool stats = false;
    bool quiet = false;
};

// The command line's choices as the print job's options; false after reporting a bad one.
bool printOptions(const PrintCommandOptions& given, host::PrintOptions* options) {
    for (const std::string& path : given.files) options->files.push_back({path, std::nullopt});
    // A new print job flag needs a field above, an entry here and an add_option below. Without the
    // entry its value would be read from the command line and then go nowhere.
    const FlagValue flags[] = {
        {"--pages", host::PrintOption::pages, given.pages},
        {"--dpi", host::PrintOption::dpi, given.dpi},
        {"--scaling", host::PrintOption::scaling, given.scaling},
        {"--scale", host::PrintOption::scale, given.scale},
        {"--dither", host::PrintOption::dither, given.dither},
        {"--render", host::PrintOption::render, given.render},
        {"--text-quality", host::PrintOption::textQuality, given.textQuality},
        {"--gamma", host::PrintOption::gamma, given.gamma},
        {"--page-length", host::PrintOption::pageLength, given.pageLength},
        {"--copies", host::PrintOption::copies, given.copies}};
    return setPrintOptions(flags, options);
}

// Both sets of options are checked before the runner is made, so a bad value ends the command with
// no job begun.
int runPrint(const PrintCommandOptions& given) {
    host::JobRunnerOptions runnerOptions;
    // The cli:: is needed: the local variable of the same name hides the function.
    if (!cli::runnerOptions(given.job, given.page, &runnerOptions)) return kExitBadInput;
    host::PrintOptions options;
    if (!printOptions(given, &options)) return kExitBadInput;
    ProgressLine progress(given.quiet);
    // The callback refers to the local progress line, so it must not be called after this function
    // returns.
    options.progress = [&progress](const host::PrintProgress& now) { progress.update(now); };
    std::string stream;
    // The pointer has to be in the options before the runner is built from them. The string is
    // declared ahead of the runner and so outlives it.
    if (given.stats) runnerOptions.streamCopy = &stream;
    host::JobRunner runner(runnerOptions);
    const host::JobReport report = host::printPictures(runner, options);
    // The line is wiped before reportJob() writes, or its messages would start in the middle of
    // the progress text.
    progress.finish();
    const int exitCode = reportJob(report);
    // Figures are worked out only for a job that went through. If they fail, the exit code is that
    // of bad input although the job itself was done.
    if (exitCode == kExitDone && given.stats && !reportStreamFigures(stream, runner.profile())) {
        return kExitBadInput;
    }
    return exitCode;
}

}  // namespace

// Parsing prints nothing: it only stores the work in `selected`, for the caller to run afterwards.
// CLI11 keeps references to the fields it fills, so the options live on the heap and not in this
// function's frame.
void addPrintCommand(CLI::App& app, std::function<int()>& selected) {
    auto options = std::make_shared<PrintCommandOptions>();
    CLI::App* command =
        app.add_subcommand("print", "Print pictures (PNG, JPEG, Netpbm) and PDF documents");
    command->add_option("FILE", options->files, "Pictures and PDFs, in order; - for stdin")
        ->required();
    addJobOptions(*command, options->job);
    command->add_option("--pages", options->pages, "Pages of each PDF, e.g. 1-3,7 or 4-");
    auto* dpi = command->add_option("--dpi", options->dpi,
                                    "Print at the picture's own size: N pixels an inch, or file");
    auto* scale = command->add_option("--scale", options->scale, "Dots per picture pixel");
    // CLI11 records an exclusion on both options, so "--dpi 300 --scale 2" is refused in either
    // order.
    dpi->excludes(scale);
    // The default does not count as given, so --scale alone passes; only typing both flags is
    // refused.
    command
        ->add_option("--scaling", options->scaling,
                     "Size to the paper: auto (shrink what does not fit), fit, fill or none")
        ->capture_default_str()
        ->excludes(scale);
    command->add_option("--dither", options->dither, "fs, ordered or threshold")
        ->capture_default_str();
    command->add_option("--gamma", options->gamma, "Above 1 lightens mid-tones, below darkens")
        ->capture_default_str();
    command->add_option("--page-length", options->pageLength,
                        "Continuous forms: feed each page to this length (11in, 297mm, or "
                        "1980 dots of the profile's grid)");
    command
        ->add_option("--render", options->render,
                     "PDF pages as graphics, in the printer's fonts (text), or both (mixed)")
        ->capture_default_str();
    command
        ->add_option("--text-quality", options->textQuality,
                     "The quality text and mixed print characters in on 24-pin printers: "
                     "letter, or draft at three times the speed")
        ->capture_default_str();
    command->add_option("--copies", options->copies,
                        "Print every file this many times, in order, each from a page of its own");
    addPageOptions(*command, options->page);
    command->add_flag("--stats", options->stats,
                      "Print each page's bytes, head passes, head travel, paper feed and "
                      "estimated printing time on standard error");
    command->add_flag("-q,--quiet", options->quiet, "No progress line on a terminal");
    // Both lambdas hold the shared pointer, so the options live as long as the app or the selected
    // work needs them. `selected` is held by reference and must still exist when the parse ends.
    command->final_callback(
        [options, &selected] { selected = [options] { return runPrint(*options); }; });
}

}  // namespace cli

// pinprint draw: print vector pages described by draw scripts, one page per
// script.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "cli/commands.hpp"
#include "cli/job_options.hpp"
#include "host/draw/draw_page.hpp"
#include "host/draw/draw_script.hpp"
#include "host/job/job_runner.hpp"

namespace cli {

namespace {

struct DrawOptions {
    std::vector<std::string> scripts;
    JobOptions job;
    PageOptions page;
};

int runDraw(const DrawOptions& options) {
    host::JobRunnerOptions runnerOptions;
    // The local variable hides the function's name, hence the cli::. This overload applies the
    // page options as well.
    if (!cli::runnerOptions(options.job, options.page, &runnerOptions)) return kExitBadInput;
    host::JobRunner runner(runnerOptions);
    host::JobReport report;
    if (!runner.prepare(&report)) return reportJob(report);
    const host::Profile& profile = runner.profile();
    // The profile is known only after prepare, and it is checked before a script is opened.
    if (const auto problem = host::drawProfileProblem(profile)) {
        reportError(*problem);
        return kExitBadInput;
    }

    // Standard input can be read through only once, so a second "-" would find nothing left. For
    // example, "draw - a.txt -" counts two and is refused before reading starts.
    if (std::count(options.scripts.begin(), options.scripts.end(), "-") > 1) {
        reportError("SCRIPT: - (standard input) can be given only once");
        return kExitBadInput;
    }
    const host::ScriptLimits limits = host::drawLimits(profile);
    std::vector<host::DrawScript> scripts;
    // Every script is read before the first page is built, so an error in the third script stops
    // the job before the first two print.
    for (const std::string& path : options.scripts) {
        std::string error;
        auto script = host::readDrawScript(path, limits, &error);
        if (!script) {
            reportError(error);
            return kExitBadInput;
        }
        scripts.push_back(std::move(*script));
    }

    // The first vector owns the pages and the second lends plain pointers to the runner, in
    // command-line order. The pages sit behind unique_ptr so that their addresses hold while the
    // vector grows. The scripts vector is complete by now, so its elements do not move either.
    std::vector<std::unique_ptr<host::DrawPage>> pages;
    std::vector<host::PageSource*> sources;
    for (const host::DrawScript& script : scripts) {
        pages.push_back(std::make_unique<host::DrawPage>(runner.host(), script, profile.pins));
        sources.push_back(pages.back().get());
    }
    return reportJob(runner.run(sources));
}

}  // namespace

void addDrawCommand(CLI::App& app, std::function<int()>& selected) {
    auto options = std::make_shared<DrawOptions>();
    CLI::App* command = app.add_subcommand("draw", "Print vector pages from draw scripts");
    command->add_option("SCRIPT", options->scripts, "Draw scripts, one page each; - for stdin")
        ->required();
    addJobOptions(*command, options->job);
    addPageOptions(*command, options->page);
    // Parsing only stores the job in selected; runDraw starts when the caller invokes it.
    command->final_callback(
        [options, &selected] { selected = [options] { return runDraw(*options); }; });
}

}  // namespace cli

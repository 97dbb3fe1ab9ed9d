// texttopinprint: the CUPS filter for text/plain jobs. The text prints in the printer's own
// fonts through the text job, with the profile the queue's PPD names for the chosen
// resolution, on the paper of its PageSize, at 10 characters an inch, and the cpi, lpi,
// page-left, page-right, page-top, page-bottom, prettyprint (proportional and justified)
// and wrap options of CUPS's text filter where the printer can do them, in the charset the
// job gives (the charset option, the document format's, or the job's). It makes the job's copies
// itself. SIGTERM (a cancelled job) ends the job after the line being printed and ejects its page.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "cups/filter_arguments.hpp"
#include "cups/filter_setup.hpp"
#include "host/cups/ppd_profiles.hpp"
#include "host/job/job_runner.hpp"
#include "host/job/stop_signal.hpp"
#include "host/runtime/whole_file.hpp"
#include "host/text/text_job.hpp"

namespace {

constexpr double kMostMarginPoints = 72.0 * 100;
// Pitches and spacings beyond any printer's; the text job says which it cannot do.
constexpr double kMostPerInch = 1000;

host::TextPageOptions pageOptions(const filter::FilterArguments& arguments) {
    host::TextPageOptions page;
    if (auto cpi = filter::numberOption(arguments, "cpi", 1, kMostPerInch)) {
        page.charactersPerInch = int(*cpi);
    }
    if (auto lpi = filter::numberOption(arguments, "lpi", 1, kMostPerInch)) {
        page.linesPerInch = int(*lpi);
    }
    auto margin = [&](const char* name) -> std::uint32_t {
        const auto points = filter::numberOption(arguments, name);
        if (!points || *points <= 0) return 0;
        return static_cast<std::uint32_t>(std::min(*points, kMostMarginPoints) + 0.5);
    };
    page.leftMarginPoints = margin("page-left");
    page.rightMarginPoints = margin("page-right");
    page.topMarginPoints = margin("page-top");
    page.bottomMarginPoints = margin("page-bottom");
    return page;
}

// The paper the queue holds: the PageSize chosen (or PageRegion, or media naming one of the
// PPD's sizes), else the PPD's default, as long and as wide as its *PaperDimension.
void choosePaper(const filter::FilterArguments& arguments, const host::PpdProfiles& ppd,
                 host::TextPageOptions* page) {
    std::optional<host::PpdProfiles::PaperSize> size;
    for (const char* name : {"PageSize", "PageRegion", "media"}) {
        const auto choice = arguments.options.find(name);
        if (choice == arguments.options.end() || size) continue;
        size = ppd.paperSize(choice->second);
        if (!size) {
            filter::logLine("WARNING", std::string(name) + "=" + choice->second +
                                           ": the PPD has no such paper; its default prints");
        }
    }
    if (!size) size = ppd.paperSize("");
    if (!size) return;  // a PPD without sizes: the profile's page
    constexpr double kNanometresPerPoint = host::kNanometresPerInch / 72.0;
    page->paperLength = host::PageLength{static_cast<std::uint64_t>(
        std::min(size->lengthPoints, kMostMarginPoints) * kNanometresPerPoint + 0.5)};
    page->paperWidthPoints =
        static_cast<std::uint32_t>(std::min(size->widthPoints, kMostMarginPoints) + 0.5);
}

int run(const filter::FilterArguments& arguments) {
    const auto ppd = filter::readPpd(arguments);
    if (!ppd) return filter::kExitFailed;
    const auto resolution = arguments.options.find("Resolution");
    host::JobRunnerOptions runnerOptions;
    runnerOptions.profile = ppd->forResolution(
        resolution == arguments.options.end() ? std::string() : resolution->second);
    runnerOptions.output.assign(1, '-');  // standard output (g++ 12 misreads = "-" here)
    host::JobRunner runner(runnerOptions);
    host::JobReport report;
    std::string text;
    if (runner.prepare(&report)) {
        if (std::string error; !host::readWholeFile(arguments.file, &text, &error)) {
            return filter::failed(arguments.file + ": cannot read the text: " + error);
        }
        filter::logLine("INFO", "printing text with profile " + runner.profile().stem);
        report = runner.run([&](host::JobContext& context) {
            host::TextJobOptions options;
            options.inputName = arguments.file == "-" ? "the job's text" : arguments.file;
            options.formFeed = context.options.formFeed;
            options.retry = context.options.retry;
            options.wrap = filter::booleanOption(arguments, "wrap").value_or(true);
            options.page = pageOptions(arguments);
            choosePaper(arguments, *ppd, &options.page);
            std::string charsetWarning;
            const auto option = arguments.options.find("charset");
            const char* contentType = std::getenv("CONTENT_TYPE");
            const char* charsetVariable = std::getenv("CHARSET");
            options.charset = host::cupsTextCharset(
                option == arguments.options.end() ? "" : option->second,
                contentType != nullptr ? contentType : "",
                charsetVariable != nullptr ? charsetVariable : "", &charsetWarning);
            if (!charsetWarning.empty()) context.warnings.push_back(charsetWarning);
            // Fixed pitch, 10 an inch unless cpi says otherwise, so that columns line up;
            // prettyprint asks for the proportional font, justified.
            if (filter::booleanOption(arguments, "prettyprint").value_or(false) &&
                options.page.charactersPerInch == 0 && !context.profile.text.widthTable.empty()) {
                options.justify = true;
            } else if (options.page.charactersPerInch == 0) {
                options.page.charactersPerInch = 10;
            }
            options.stopRequested = host::stopSignalled;
            // The PPDs say cupsManualCopies: each copy starts on a page of its own.
            host::JobOutcome outcome;
            for (int copy = 0; copy < arguments.copies; ++copy) {
                std::vector<std::string> warnings;
                outcome = host::printText(context.host, context.profile, text, options,
                                          copy == 0 ? &context.warnings : &warnings);
                if (outcome.kind != host::JobOutcome::Kind::done || outcome.stopped) break;
            }
            return outcome;
        });
    }
    return filter::reportJob(report, "cancelled: the text ended after the line in progress");
}

}  // namespace

int main(int argc, char** argv) {
    filter::handleSignals();
    const auto arguments = filter::parseFilterArguments(argc, argv);
    if (!arguments) return filter::kExitFailed;
    return run(*arguments);
}

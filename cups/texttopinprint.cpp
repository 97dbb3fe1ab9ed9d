// texttopinprint: the CUPS filter for text/plain jobs. The text prints in the printer's own
// fonts through the text job, with the profile the queue's PPD names for the chosen
// resolution, on the paper of its PageSize, at 10 characters an inch, and the cpi, lpi,
// page-left, page-right, page-top, page-bottom, prettyprint (proportional and justified)
// and wrap options of CUPS's text filter where the printer can do them, in the charset the
// job gives (the charset option, the document format's, or the job's). It makes the job's copies
// itself. SIGTERM (a cancelled job) ends the job after the line being printed and ejects its page.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "cups/filter_arguments.hpp"
#include "cups/filter_setup.hpp"
#include "host/cups/ppd_profiles.hpp"
#include "host/job/job_runner.hpp"
#include "host/job/stop_signal.hpp"
#include "host/print/print_text.hpp"

namespace {

// The longest paper and widest printable width taken from a PPD: 100 in.
constexpr double kMostPaperPoints = 72.0 * 100;

// CUPS's margins are points.
std::string inPoints(const std::string& value) {
    return value + "pt";
}

// The pitch, spacing, margins and wrapping the job asks for, as CUPS's text filter names them.
void readTextOptions(const filter::FilterArguments& arguments, host::PrintOptions* options) {
    using host::PrintOption;
    filter::setPrintOption(arguments, "cpi", PrintOption::cpi, options);
    filter::setPrintOption(arguments, "lpi", PrintOption::lpi, options);
    filter::setPrintOption(arguments, "page-left", PrintOption::marginLeft, options, inPoints);
    filter::setPrintOption(arguments, "page-right", PrintOption::marginRight, options, inPoints);
    filter::setPrintOption(arguments, "page-top", PrintOption::marginTop, options, inPoints);
    filter::setPrintOption(arguments, "page-bottom", PrintOption::marginBottom, options, inPoints);
    filter::setPrintOption(arguments, "wrap", PrintOption::wrap, options);
    options->copies = arguments.copies;
    std::string charsetWarning;
    const auto option = arguments.options.find("charset");
    const char* contentType = std::getenv("CONTENT_TYPE");
    const char* charsetVariable = std::getenv("CHARSET");
    options->text.charset =
        host::cupsTextCharset(option == arguments.options.end() ? "" : option->second,
                              contentType != nullptr ? contentType : "",
                              charsetVariable != nullptr ? charsetVariable : "", &charsetWarning);
    if (!charsetWarning.empty()) filter::logLine("WARNING", charsetWarning);
}

// The paper the queue holds: the PageSize chosen (or PageRegion, or media naming one of the
// PPD's sizes), else the PPD's default, as long and as wide as its *PaperDimension.
void choosePaper(const filter::FilterArguments& arguments, const host::PpdProfiles& ppd,
                 host::PrintOptions* options) {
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
    options->pageLength = host::PageLength{static_cast<std::uint64_t>(
        std::min(size->lengthPoints, kMostPaperPoints) * kNanometresPerPoint + 0.5)};
    options->text.page.paperWidthPoints =
        static_cast<std::uint32_t>(std::min(size->widthPoints, kMostPaperPoints) + 0.5);
}

// Fixed pitch, 10 an inch unless cpi says otherwise, so that columns line up; prettyprint
// asks for the proportional font, justified, where the printer has one.
void chooseFont(const filter::FilterArguments& arguments, const host::Profile& profile,
                host::PrintOptions* options) {
    host::PrintOptions pretty;
    filter::setPrintOption(arguments, "prettyprint", host::PrintOption::justify, &pretty);
    host::TextPageOptions& page = options->text.page;
    if (pretty.text.justify && page.charactersPerInch == 0 && !profile.text.widthTable.empty()) {
        options->text.justify = true;
    } else if (page.charactersPerInch == 0) {
        page.charactersPerInch = 10;
    }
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
    if (runner.prepare(&report)) {
        host::PrintOptions options;
        // The job's text on standard input, or in the file CUPS names. Messages name the
        // document by the job's title, not by CUPS's spool file.
        int input = STDIN_FILENO;
        if (arguments.file != "-") {
            input = ::open(arguments.file.c_str(), O_RDONLY | O_CLOEXEC);
            if (input < 0) {
                return filter::failed(arguments.file +
                                      ": cannot open the text: " + std::strerror(errno));
            }
        }
        options.files.push_back(
            {arguments.title.empty() ? "the document" : arguments.title, std::nullopt, input});
        readTextOptions(arguments, &options);
        choosePaper(arguments, *ppd, &options);
        chooseFont(arguments, runner.profile(), &options);
        options.stopRequested = host::stopSignalled;
        filter::logLine("INFO", "printing text with profile " + runner.profile().stem);
        report = host::printTextInput(runner, options);
        if (input != STDIN_FILENO) ::close(input);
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

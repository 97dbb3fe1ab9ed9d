// pdftopinprint: the CUPS filter for PDF jobs (application/vnd.cups-pdf, what CUPS's pdftopdf
// hands on), through the print job of pinprint print, with the profile the queue's PPD names
// for the chosen resolution and colour mode. The PPD's pinprintRender choice picks how the
// pages print: Graphics (bit images, as pinprint print does, with no raster step between),
// Text (the text in the printer's fonts alone) or Mixed (the text in the printer's fonts,
// the rest as bit images); pinprintTextQuality (24-pin PPDs) the quality of that text, Letter
// or Draft. pdftopdf makes the copies. SIGTERM (a cancelled job) ends the
// page after the pass or line in progress and ejects it.
#include <cctype>
#include <cstdio>
#include <fstream>
#include <string>

#include "cups/filter_arguments.hpp"
#include "cups/filter_setup.hpp"
#include "host/cups/ppd_profiles.hpp"
#include "host/job/job_runner.hpp"
#include "host/job/stop_signal.hpp"
#include "host/print/print_job.hpp"

namespace {

std::string option(const filter::FilterArguments& arguments, const std::string& name) {
    const auto found = arguments.options.find(name);
    return found == arguments.options.end() ? std::string() : found->second;
}

// The value of a PPD's "*DefaultNAME: value" line, or "" when it has none.
std::string ppdDefault(const std::string& ppdPath, const std::string& name) {
    std::ifstream ppd(ppdPath);
    const std::string key = "*Default" + name + ":";
    for (std::string line; std::getline(ppd, line);) {
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        value.erase(0, value.find_first_not_of(" \t"));
        value.erase(value.find_last_not_of(" \t\r") + 1);
        return value;
    }
    return {};
}

// A job option, or the PPD's default choice for it when the job does not set it (CUPS
// hands on only the options a job sets).
std::string choice(const filter::FilterArguments& arguments, const std::string& name) {
    const std::string value = option(arguments, name);
    return value.empty() ? ppdDefault(arguments.ppd, name) : value;
}

// The profile of the queue's resolution, in colour when the colour mode is CMYK and the PPD
// has a colour profile at that resolution.
std::string chooseProfile(const host::PpdProfiles& ppd, const filter::FilterArguments& arguments) {
    const std::string resolution = choice(arguments, "Resolution");
    if (choice(arguments, "ColorModel") == "CMYK") {
        host::RasterFormat format;
        format.colours = host::RasterColours::cmyk;
        unsigned x = 0, y = 0;
        if (std::sscanf(resolution.c_str(), "%ux%udpi", &x, &y) == 2) {
            format.resolution[0] = x;
            format.resolution[1] = y;
            std::string error;
            if (const auto stem = ppd.forRaster(format, &error)) return *stem;
        }
    }
    return ppd.forResolution(option(arguments, "Resolution"));
}

// A choice of the PPD's, capitalised (Graphics, Text, Mixed): the job's option or, when it
// sets none, the PPD's default; one the option does not take is left out with a warning.
void setPpdChoice(const filter::FilterArguments& arguments, const std::string& name,
                  host::PrintOption printOption, const std::string& choices,
                  host::PrintOptions* options) {
    const std::string value = choice(arguments, name);
    if (value.empty()) return;
    std::string lower = value;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string reason;
    if (!host::setPrintOption(*options, printOption, lower, &reason)) {
        filter::logLine("WARNING",
                        name + "=" + value + ": choose " + choices + "; the option is left out");
    }
}

int run(const filter::FilterArguments& arguments) {
    const auto ppd = filter::readPpd(arguments);
    if (!ppd) return filter::kExitFailed;
    host::PrintOptions options;
    setPpdChoice(arguments, "pinprintRender", host::PrintOption::render, "Graphics, Text or Mixed",
                 &options);
    setPpdChoice(arguments, "pinprintTextQuality", host::PrintOption::textQuality,
                 "Letter or Draft", &options);
    // CUPS's print-scaling, as pinprint print's --scaling (pdftopdf leaves the page's size
    // as it was unless asked to fit it).
    filter::setPrintOption(arguments, "print-scaling", host::PrintOption::scaling, &options);
    host::JobRunnerOptions runnerOptions;
    runnerOptions.profile = chooseProfile(*ppd, arguments);
    runnerOptions.output.assign(1, '-');  // standard output (g++ 12 misreads = "-" here)
    options.files.push_back({arguments.file, std::nullopt});
    runnerOptions.stopRequested = host::stopSignalled;
    int pagesReported = 0;
    options.progress = [&pagesReported](const host::PrintProgress& now) {
        // A page is done when the next one begins, or when the job ends.
        const int done = now.strips == 0 ? now.page : now.page - 1;
        for (; pagesReported < done; ++pagesReported) {
            filter::logLine("PAGE", std::to_string(pagesReported + 1) + " 1");
        }
    };
    host::JobRunner runner(runnerOptions);
    host::JobReport report;
    if (runner.prepare(&report)) {
        filter::logLine("INFO", "printing the PDF with profile " + runner.profile().stem);
        report = host::printPictures(runner, options);
    }
    return filter::reportJob(report, "cancelled: the page in progress was ended and ejected");
}

}  // namespace

int main(int argc, char** argv) {
    filter::handleSignals();
    const auto arguments = filter::parseFilterArguments(argc, argv);
    if (!arguments) return filter::kExitFailed;
    return run(*arguments);
}

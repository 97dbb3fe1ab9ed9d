#include "cups/filter_arguments.hpp"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/runtime/message_line.hpp"
#include "host/runtime/number_range.hpp"

namespace filter {

std::optional<FilterArguments> parseFilterArguments(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "filter";
    if (argc < 6 || argc > 7) {
        logLine("ERROR",
                std::string("usage: ") + program + " job-id user title copies options [file]");
        return std::nullopt;
    }
    FilterArguments arguments;
    arguments.jobId = argv[1];
    arguments.user = argv[2];
    arguments.title = argv[3];
    const auto copies = host::wholeNumberInRange(argv[4], 1, kMostCopies);
    if (!copies) {
        logLine("ERROR", std::string("copies ") + argv[4] + ": give a whole number from 1 to " +
                             std::to_string(kMostCopies));
        return std::nullopt;
    }
    arguments.copies = static_cast<int>(*copies);
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(argv[5], 0, &options);
    for (int index = 0; index < count; ++index) {
        arguments.options[options[index].name] = options[index].value;
    }
    cupsFreeOptions(count, options);
    if (argc == 7) arguments.file = argv[6];
    if (const char* ppd = std::getenv("PPD"); ppd != nullptr) arguments.ppd = ppd;
    return arguments;
}

void logLine(const char* level, const std::string& message) {
    host::printMessageLine(stderr, level, message);
}

void setPrintOption(const FilterArguments& arguments, const std::string& name,
                    host::PrintOption option, host::PrintOptions* options,
                    const std::function<std::string(const std::string&)>& spelled) {
    const auto found = arguments.options.find(name);
    if (found == arguments.options.end()) return;
    std::string reason;
    if (!host::setPrintOption(*options, option, spelled ? spelled(found->second) : found->second,
                              &reason)) {
        logLine("WARNING", name + "=" + found->second + ": " + reason + "; the option is left out");
    }
}

}  // namespace filter

/*
 * Turns the arguments and environment CUPS starts a filter with into one struct, and applies
 * single job options to the print options. The two treat bad values differently. A wrong argument
 * count or number of copies ends the parse with nothing returned, while a bad job option costs a
 * warning and the job goes on.
 */
#include "cups/filter_arguments.hpp"

#include <cups/cups.h>

#include <cstdio>
#include <cstdlib>

#include "host/runtime/message_line.hpp"

namespace filter {

std::optional<FilterArguments> parseFilterArguments(int argc, char** argv) {
    const char* program = argc > 0 ? argv[0] : "filter";
    // argc counts the program's name too, so this allows five arguments, or six with a file.
    if (argc < 6 || argc > 7) {
        logLine("ERROR",
                std::string("usage: ") + program + " job-id user title copies options [file]");
        return std::nullopt;
    }
    FilterArguments arguments;
    arguments.jobId = argv[1];
    arguments.user = argv[2];
    arguments.title = argv[3];
    // Scratch options: the copies go through the same check as the print option, and only the
    // number is kept.
    host::PrintOptions copies;
    if (std::string reason;
        !host::setPrintOption(copies, host::PrintOption::copies, argv[4], &reason)) {
        logLine("ERROR", host::printOptionMessage("copies", argv[4], reason));
        return std::nullopt;
    }
    arguments.copies = copies.copies;
    cups_option_t* options = nullptr;
    const int count = cupsParseOptions(argv[5], 0, &options);
    for (int index = 0; index < count; ++index) {
        // The map's strings are copies, so they stay valid after cupsFreeOptions() below.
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
    // The warning below quotes the value as the job gave it, not as `spelled` rewrote it.
    if (!host::setPrintOption(*options, option, spelled ? spelled(found->second) : found->second,
                              &reason)) {
        logLine("WARNING", name + "=" + found->second + ": " + reason + "; the option is left out");
    }
}

}  // namespace filter

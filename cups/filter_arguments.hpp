// What CUPS hands a filter: `FILTER job-id user title copies options [file]`, the queue's
// PPD in $PPD, and the conventions of its messages (INFO:, WARNING:, ERROR:, PAGE: lines on
// standard error) and exit codes (0 done, 1 failed).
#pragma once

#include <map>
#include <optional>
#include <string>

#include "host/job/exit_status.hpp"

namespace filter {

constexpr int kExitDone = host::kFilterExitStatuses.done;
constexpr int kExitFailed = host::kFilterExitStatuses.badInput;

struct FilterArguments {
    std::string jobId;
    std::string user;
    std::string title;
    int copies = 1;
    std::map<std::string, std::string> options;  // name=value, as cupsParseOptions reads them
    std::string file = "-";                      // "-": standard input
    std::string ppd;                             // $PPD, or empty
};

// Reads argv; nothing, after an ERROR: line with the usage, when they do not fit.
std::optional<FilterArguments> parseFilterArguments(int argc, char** argv);

// "LEVEL: MESSAGE" on standard error, one line (MESSAGE's control bytes escaped).
void logLine(const char* level, const std::string& message);

// The most copies a filter makes itself (CUPS's own default MaxCopies).
constexpr long long kMostCopies = 9999;

// An option's value as a number or a yes/no; nothing when it is not set, or (after a
// WARNING: line naming the option) when it is not of that kind. A number is finite and,
// with `low` and `high`, within them.
std::optional<double> numberOption(const FilterArguments& arguments, const std::string& name);
std::optional<double> numberOption(const FilterArguments& arguments, const std::string& name,
                                   double low, double high);
std::optional<bool> booleanOption(const FilterArguments& arguments, const std::string& name);

}  // namespace filter

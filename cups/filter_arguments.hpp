// What CUPS hands a filter: `FILTER job-id user title copies options [file]`, the queue's
// PPD in $PPD, and the conventions of its messages (INFO:, WARNING:, ERROR:, PAGE: lines on
// standard error) and exit codes (0 done, 1 failed).
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "host/job/exit_status.hpp"
#include "host/print/print_option.hpp"

namespace filter {

constexpr int kExitDone = host::kFilterExitStatuses.done;
constexpr int kExitFailed = host::kFilterExitStatuses.badInput;

struct FilterArguments {
    std::string jobId;
    std::string user;
    std::string title;
    int copies = 1;  // 1 to host::kMostCopies, CUPS's own default MaxCopies
    std::map<std::string, std::string> options;  // name=value, as cupsParseOptions reads them
    std::string file = "-";                      // "-": standard input
    std::string ppd;                             // $PPD, or empty
};

// Reads argv; nothing, after an ERROR: line with the usage, when they do not fit.
std::optional<FilterArguments> parseFilterArguments(int argc, char** argv);

// "LEVEL: MESSAGE" on standard error, one line (MESSAGE's control bytes escaped).
void logLine(const char* level, const std::string& message);

// Sets `option` from the job's option `name` when the job gives it, its value first put in
// the print option's form by `spelled` (points as "36pt", say); a value the option does not
// take is left out after a WARNING: line ("cpi=11: choose 10, 12 or 15; the option is left
// out").
void setPrintOption(const FilterArguments& arguments, const std::string& name,
                    host::PrintOption option, host::PrintOptions* options,
                    const std::function<std::string(const std::string&)>& spelled = {});

}  // namespace filter

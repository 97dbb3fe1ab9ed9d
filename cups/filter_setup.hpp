// What both filters do before and around their job: the signals CUPS sends, the queue's
// PPD, and a failure reported as CUPS expects.
#pragma once

#include <optional>
#include <string>

#include "cups/filter_arguments.hpp"
#include "host/cups/ppd_profiles.hpp"
#include "host/job/job_runner.hpp"

namespace filter {

// SIGTERM (a cancelled job) asks the job to stop (host::stopSignalled). SIGPIPE is ignored,
// so that a backend that went away is a failed send (EPIPE), reported, rather than a silent
// death. Call first in main.
void handleSignals();

// An ERROR: line with `message`, and the exit code of a failed filter.
int failed(const std::string& message);

// The profiles the queue's PPD ($PPD) names; nothing, after an ERROR: line, when $PPD is not
// set or the PPD cannot be read.
std::optional<host::PpdProfiles> readPpd(const FilterArguments& arguments);

// How the job went, as CUPS expects: its warnings as WARNING: lines, then the exit code of a
// failed filter after an ERROR: line with the failure, or of a done one, after an INFO: line
// `cancelled` when the job was cancelled.
int reportJob(const host::JobReport& report, const std::string& cancelled);

}  // namespace filter

// The raster job of the CUPS filter and the printer application's worker: every page of a
// raster through the page job, each checked against the profile before a byte of it is sent, drawn
// from its rows as they arrive, so that memory stays flat however many pages come.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "host/cups/raster_format.hpp"
#include "host/cups/raster_source.hpp"
#include "host/job/job_runner.hpp"

namespace host {

struct RasterJobReports {
    std::function<void(int page)> pageDone;                   // the page went out whole
    std::function<void(const std::string& message)> info;     // things the user may want to know
    std::function<void(const std::string& message)> warning;  // something did not print
};

// The bytes the job gathers before it passes them on in one write. A CUPS filter writes
// through a pipe to its backend, where every write costs; the printer application's worker
// gathers less, as what it holds back when a job is cancelled still goes out. 0 passes
// every send on as it comes.
constexpr std::size_t kRasterOutputBuffer = 64 * 1024;

// Prints the pages of `reader`, whose first page header has been read as `first`. A fault
// in a later header or a page that its source calls cut short is badInput, after the pages
// before it (and the page it cut short, blank below where it ended) went out.
JobOutcome printRasterPages(JobContext& context, RasterSource& reader, const RasterFormat& first,
                            const PageJobOptions& options, const RasterJobReports& reports,
                            std::size_t outputBuffer = kRasterOutputBuffer);

}  // namespace host

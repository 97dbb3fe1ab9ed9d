// The raster job of the CUPS filter: every page of a CUPS raster stream through the page
// job, each checked against the profile before a byte of it is sent, drawn from its rows as
// they arrive, so that memory stays flat however many pages come.
#pragma once

#include <functional>
#include <string>

#include "host/cups/raster_format.hpp"
#include "host/cups/raster_reader.hpp"
#include "host/job/job_runner.hpp"

namespace host {

struct RasterJobReports {
    std::function<void(int page)> pageDone;                   // the page went out whole
    std::function<void(const std::string& message)> info;     // things the user may want to know
    std::function<void(const std::string& message)> warning;  // something did not print
};

// Prints the pages of `reader`, whose first page header has been read as `first`. A fault
// in a later header or a raster that ends inside a page is badInput, after the pages before
// it (and the page it cut short, blank below where it ended) went out.
JobOutcome printRasterPages(JobContext& context, RasterReader& reader, const RasterFormat& first,
                            const PageJobOptions& options, const RasterJobReports& reports);

}  // namespace host

#include "host/cups/raster_job.hpp"

#include <algorithm>

#include "host/cups/raster_rows.hpp"
#include "host/job/retry.hpp"
#include "host/raster/raster_page.hpp"
#include "host/runtime/buffered_sink.hpp"

namespace host {

namespace {

JobOutcome badPage(int page, const std::string& message, int pagesSent) {
    JobOutcome outcome;
    outcome.kind = JobOutcome::Kind::badInput;
    outcome.message = "page " + std::to_string(page) + ": " + message;
    outcome.pagesSent = pagesSent;
    return outcome;
}

}  // namespace

JobOutcome printRasterPages(JobContext& context, RasterSource& reader, const RasterFormat& first,
                            const PageJobOptions& options, const RasterJobReports& reports,
                            std::size_t outputBuffer) {
    const Profile& profile = context.profile;
    // The job's many small sends go out in large writes; each page is passed on whole
    // before it is reported done, and so is what went out before a fault.
    Sink* const output = context.host.sink();
    BufferedSink buffered(*output, outputBuffer);
    context.host.setSink(&buffered);
    struct Restorer {
        Host& host;
        Sink* sink;
        ~Restorer() { host.setSink(sink); }
    } restorer{context.host, output};
    // The flush writes to the output itself, so that is the sink whose failures it watches.
    Retrier flushing(*output, options.retry);
    auto flushed = [&](JobOutcome outcome) {
        if (outcome.kind == JobOutcome::Kind::gaveUp) return outcome;  // the printer is gone
        std::string why;
        if (!flushing.untilSent([&] { return buffered.flush(); }, &why) &&
            outcome.kind == JobOutcome::Kind::done) {
            outcome.kind = JobOutcome::Kind::gaveUp;
            outcome.message = why;
        }
        return outcome;
    };

    PageJob job(context.host, profile, options);
    RasterCanvas canvas(context.host, profile);
    RasterFormat format = first;
    bool croppingReported = false;
    JobOutcome outcome;
    for (;;) {
        const int page = reader.pageNumber();
        std::string error;
        if (!rasterFitsProfile(format, profile, &error)) {
            return flushed(badPage(page, error, outcome.pagesSent));
        }
        const std::uint32_t width = std::min<std::uint32_t>(format.width, profile.width);
        if (width < format.width && !croppingReported && reports.info) {
            reports.info("page " + std::to_string(page) + " is " + std::to_string(format.width) +
                         " dots wide; " + profile.stem + " prints " + std::to_string(width) +
                         ", and pages are cropped to that on the right");
            croppingReported = true;
        }
        RasterRows rows(reader, format, width, profile.planes == 4);
        // Every pass feeds `pins` rows, so a page of rows that are no whole number of passes
        // would end with the paper past its bottom edge, and the form feed would then run to
        // the foot of the next sheet. The rows below the last whole pass are left out (the
        // PPDs keep them out of the imageable area); a dot among them is warned of.
        const std::uint32_t tail = format.height >= profile.pins ? format.height % profile.pins : 0;
        RasterPage drawn(canvas, rows, static_cast<std::uint16_t>(width), format.height - tail);
        outcome = job.print(drawn);
        if (outcome.kind != JobOutcome::Kind::done) return flushed(outcome);
        if (!outcome.stopped && rows.skipRows(tail) && reports.warning) {
            reports.warning("page " + std::to_string(page) + ": rows " +
                            std::to_string(format.height - tail + 1) + " to " +
                            std::to_string(format.height) +
                            " lie below the last whole pass and hold dots; they are left out, "
                            "as printing them would feed the paper past the page");
        }
        if (rows.truncated()) {
            const std::string why = reader.cutShort(rows.rowsRead(), format.height);
            if (!why.empty()) return flushed(badPage(page, why, outcome.pagesSent));
        }
        outcome = flushed(outcome);
        if (outcome.kind != JobOutcome::Kind::done) return outcome;
        if (reports.pageDone) reports.pageDone(page);
        if (outcome.stopped) return outcome;
        switch (reader.nextPage(&format, &error)) {
            case RasterSource::Next::page:
                break;
            case RasterSource::Next::end:
                return outcome;  // passed on with the last page
            case RasterSource::Next::bad:
                outcome.kind = JobOutcome::Kind::badInput;
                outcome.message = error;
                return outcome;  // the pages before went out whole
        }
    }
}

}  // namespace host

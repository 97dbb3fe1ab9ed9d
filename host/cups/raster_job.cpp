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

// The job's many small sends gathered into large writes while it lasts: each page is passed
// on whole before it is reported done, and so is what went out before a fault.
class GatheredOutput {
  public:
    GatheredOutput(Host& host, std::size_t capacity, const RetryPolicy& retry)
        : host_(host),
          output_(*host.sink()),
          buffered_(output_, capacity),
          // The flush writes to the output itself, so that is the sink whose failures it
          // watches.
          flushing_(output_, retry) {
        host_.setSink(&buffered_);
    }
    ~GatheredOutput() { host_.setSink(&output_); }
    GatheredOutput(const GatheredOutput&) = delete;
    GatheredOutput& operator=(const GatheredOutput&) = delete;

    // Passes on what is gathered; a job that was done and whose printer then failed gave up.
    JobOutcome flushed(JobOutcome outcome) {
        if (outcome.kind == JobOutcome::Kind::gaveUp) return outcome;  // the printer is gone
        std::string why;
        if (!flushing_.untilSent([&] { return buffered_.flush(); }, &why) &&
            outcome.kind == JobOutcome::Kind::done) {
            outcome.kind = JobOutcome::Kind::gaveUp;
            outcome.message = why;
        }
        return outcome;
    }

  private:
    Host& host_;
    Sink& output_;
    BufferedSink buffered_;
    Retrier flushing_;
};

// What the pages of one job share: the page job, the canvas, and whether cropping was told.
struct RasterPagePrinter {
    JobContext& context;
    RasterSource& reader;
    const RasterJobReports& reports;
    PageJob job;
    RasterCanvas canvas;
    bool croppingReported = false;

    // Prints page `page`, whose header is `format`; `pagesSent` counts the pages before it.
    JobOutcome print(int page, const RasterFormat& format, int pagesSent) {
        const Profile& profile = context.profile;
        std::string error;
        if (!rasterFitsProfile(format, profile, &error)) return badPage(page, error, pagesSent);
        const std::uint32_t width = std::min<std::uint32_t>(format.width, profile.width);
        if (width < format.width) reportCropping(page, format.width, width);
        RasterRows rows(reader, format, width, profile.planes == 4);
        // Every pass feeds `pins` rows, so a page of rows that are no whole number of passes
        // would end with the paper past its bottom edge, and the form feed would then run to
        // the foot of the next sheet. The rows below the last whole pass are left out (the
        // PPDs keep them out of the imageable area); a dot among them is warned of.
        const std::uint32_t tail = format.height >= profile.pins ? format.height % profile.pins : 0;
        RasterPage drawn(canvas, rows, static_cast<std::uint16_t>(width), format.height - tail);
        JobOutcome outcome = job.print(drawn);
        if (outcome.kind != JobOutcome::Kind::done) return outcome;
        if (!outcome.stopped && rows.skipRows(tail) && reports.warning) {
            reports.warning("page " + std::to_string(page) + ": rows " +
                            std::to_string(format.height - tail + 1) + " to " +
                            std::to_string(format.height) +
                            " lie below the last whole pass and hold dots; they are left out, "
                            "as printing them would feed the paper past the page");
        }
        if (rows.truncated()) {
            const std::string why = reader.cutShort(rows.rowsRead(), format.height);
            if (!why.empty()) return badPage(page, why, outcome.pagesSent);
        }
        return outcome;
    }

    void reportCropping(int page, std::uint32_t rasterWidth, std::uint32_t printedWidth) {
        if (croppingReported || !reports.info) return;
        reports.info("page " + std::to_string(page) + " is " + std::to_string(rasterWidth) +
                     " dots wide; " + context.profile.stem + " prints " +
                     std::to_string(printedWidth) + ", and pages are cropped to that on the right");
        croppingReported = true;
    }
};

}  // namespace

JobOutcome printRasterPages(JobContext& context, RasterSource& reader, const RasterFormat& first,
                            const PageJobOptions& options, const RasterJobReports& reports,
                            std::size_t outputBuffer) {
    GatheredOutput output(context.host, outputBuffer, options.retry);
    RasterPagePrinter pages{context, reader, reports,
                            PageJob(context.host, context.profile, options),
                            RasterCanvas(context.host, context.profile)};
    RasterFormat format = first;
    JobOutcome outcome;
    for (;;) {
        const int page = reader.pageNumber();
        outcome = output.flushed(pages.print(page, format, outcome.pagesSent));
        if (outcome.kind != JobOutcome::Kind::done) return outcome;
        if (reports.pageDone) reports.pageDone(page);
        if (outcome.stopped) return outcome;
        std::string error;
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

#include <algorithm>
#include <memory>
#include <vector>

#include "app/worker/privileges.hpp"
#include "app/worker/raster_input.hpp"
#include "app/worker/raster_rows.hpp"
#include "app/worker/worker_jobs.hpp"
#include "host/image/colour_separation.hpp"
#include "host/job/stop_signal.hpp"
#include "host/raster/raster_page.hpp"

namespace app {

namespace {

// The page's printable pixels, halftoned row by row into the module's colour values.
class HalftonedRows : public host::ColourRows {
  public:
    HalftonedRows(RasterRows& rows, const image::HalftoneOptions& options)
        : rows_(rows),
          halftoner_(options, rows.header().width),
          pixels_(rows.header().rowBytes()) {}
    bool next(std::span<std::uint8_t> colours) override {
        if (!rows_.readRow(pixels_)) return false;
        halftoner_.row(pixels_, rows_.header().kind, colours);
        return true;
    }

  private:
    RasterRows& rows_;
    image::Halftoner halftoner_;
    std::vector<std::uint8_t> pixels_;
};

host::JobOutcome badInput(std::string message) {
    host::JobOutcome outcome;
    outcome.kind = host::JobOutcome::Kind::badInput;
    outcome.message = std::move(message);
    return outcome;
}

// The rows of a sheet the printer prints: its whole passes, at least one. Every pass ends
// with the profile's advance, so a pass more would run past the sheet's end, and the form
// feed after it would eject a blank sheet as well.
std::uint32_t printedRows(std::uint32_t sheetRows, std::uint32_t pins) {
    return sheetRows < pins ? sheetRows : sheetRows / pins * pins;
}

// Reads the page's rows below its last whole pass; true when one of them holds ink.
bool restHoldsInk(RasterRows& rows) {
    std::vector<std::uint8_t> pixels(rows.header().rowBytes());
    bool ink = false;
    while (rows.rowsRead() < rows.header().height && rows.readRow(pixels)) {
        ink = ink || std::any_of(pixels.begin(), pixels.end(), [](auto v) { return v != 255; });
    }
    return ink;
}

}  // namespace

host::JobReport runRasterJob(const std::string& profile, int inputFd) {
    host::JobRunner runner(workerRunnerOptions(profile));
    if (auto failed = prepareWorker(runner)) return *failed;
    RasterInput input(inputFd);

    return runner.run([&](host::JobContext& context) {
        host::PageJobOptions pageOptions = context.pageJobOptions();
        pageOptions.stopRequested = host::stopSignalled;
        host::PageJob job(context.host, context.profile, pageOptions);
        host::RasterCanvas canvas(context.host, context.profile);
        image::HalftoneOptions halftone;
        halftone.fourColour = context.profile.planes == 4;

        host::JobOutcome outcome;
        int pages = 0;
        while (!host::stopSignalled()) {
            const auto header = input.nextPage();
            if (!header) break;
            const host::Profile& printer = context.profile;
            if (header->resolutionX != printer.resolution[0] ||
                header->resolutionY != printer.resolution[1]) {
                return badInput("raster page: " + std::to_string(header->resolutionX) + " x " +
                                std::to_string(header->resolutionY) + " dpi, but " + printer.path +
                                " prints at " + std::to_string(printer.resolution[0]) + " x " +
                                std::to_string(printer.resolution[1]) + " dpi");
            }
            RasterRows rows(input, *header, printer.width, host::stopSignalled);
            HalftonedRows colours(rows, halftone);
            const std::uint32_t sheetRows = rows.header().height;
            host::RasterPage page(canvas, colours, static_cast<std::uint16_t>(rows.header().width),
                                  printedRows(sheetRows, printer.pins));
            outcome = job.print(page);
            if (outcome.kind != host::JobOutcome::Kind::done || outcome.stopped) break;
            ++pages;
            if (restHoldsInk(rows)) {
                context.warnings.push_back(
                    "page " + std::to_string(pages) + ": the last " +
                    std::to_string(sheetRows - printedRows(sheetRows, printer.pins)) +
                    " rows, below the last whole pass of the sheet, held dots that were not "
                    "printed");
            }
        }
        noteRepeatedSends(context);
        if (outcome.kind != host::JobOutcome::Kind::done || outcome.stopped) return outcome;
        if (!input.error().empty() && !host::stopSignalled()) return badInput(input.error());
        return outcome;
    });
}

}  // namespace app

/*
 * Prints a list of input files as raster pages, or as text pages for PDF input when text output is
 * asked for. printPictures checks the profile and the options, opens every input and places its
 * first picture, so that faults seen there end the job before any output. A PrintRun then goes
 * through the opened files in order inside the runner's callback and cuts each placed picture into
 * pages of whole passes. The graphics and text routes share one count of finished pages, one
 * canvas and one form feeder, so messages, progress and paper position cover both. A fault, a stop
 * or a failed send ends the run at once and goes back as the JobOutcome.
 */
#include "host/print/print_job.hpp"

#include <algorithm>
#include <memory>

#include "host/image/input_file.hpp"
#include "host/job/paper_feed.hpp"
#include "host/print/picture_rows.hpp"
#include "host/raster/raster_page.hpp"
#include "host/runtime/freed_memory.hpp"

namespace host {

namespace {

// An input file, opened and with its first picture placed before the job starts.
struct OpenedFile {
    // Opening has already read the first picture from the file, so the run must start with that
    // one and call next() only for those after it.
    std::unique_ptr<image::InputFile> file;
    image::Picture first;
    Placement firstPlacement;
};

// How a job's pages are cut from its pictures and how each page ends.
struct PageGeometry {
    PrinterGeometry printer;
    std::uint32_t rowsPerPage = 0;         // whole passes
    std::uint32_t passFeed = 0;            // ESC J units each pass feeds, with a page length
    std::optional<PageLength> pageLength;  // in nanometres, dots on the profile's grid
};

// Adds an s for every count but one: "0 pages", "1 page", "2 pages".
std::string plural(int count, const char* what) {
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// A length in millimetres to the micrometre above: "2mm", "3.387mm".
std::string millimetresText(std::uint64_t nanometres) {
    // Rounds up, so a length reported as a minimum is never shown too short: 3386667 nm becomes
    // 3387 micrometres, printed as "3.387mm".
    const std::uint64_t micrometres = (nanometres + 999) / 1000;
    std::string text = std::to_string(micrometres / 1000);
    if (const std::uint64_t part = micrometres % 1000; part != 0) {
        // Adding 1000 keeps the leading zeros of the fraction: 50 micrometres give "1050", then
        // "050", and "05" once the trailing zero is gone. The part is not zero here, so a digit
        // always remains.
        std::string decimals = std::to_string(1000 + part).substr(1);
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += "." + decimals;
    }
    return text + "mm";
}

std::string percent(double factor) {
    // Rounds to the nearest whole percent: 0.746 gives 74.6 + 0.5, cut to "75 %".
    return std::to_string(static_cast<int>(factor * 100 + 0.5)) + " %";
}

// A raster page that reports every strip it has drawn.
class ProgressPage : public PageSource {
  public:
    // Keeps a reference to the page, so the wrapped page must outlive this object.
    ProgressPage(RasterPage& page, std::uint16_t pins, std::function<void(int, int)> onStrip)
        : page_(page), pins_(pins), onStrip_(std::move(onStrip)) {}
    std::uint16_t widthDots() const override { return page_.widthDots(); }
    std::uint32_t heightRows() const override { return page_.heightRows(); }
    void drawStrip(DeviceOps& ops, std::uint16_t top, std::uint16_t rows) override {
        page_.drawStrip(ops, top, rows);
        // The page is counted in whole passes, as a last pass that is only partly filled still
        // takes a full one: 100 rows on 24 pins count as 120. Strips of 48 rows then make 3, the
        // last one partly filled.
        const std::uint32_t pageRows = (page_.heightRows() + pins_ - 1) / pins_ * pins_;
        const int strips = static_cast<int>((pageRows + rows - 1) / rows);
        onStrip_(++strip_, strips);
    }

  private:
    RasterPage& page_;
    std::uint16_t pins_;
    std::function<void(int, int)> onStrip_;
    int strip_ = 0;
};

// The state of one job while its pages print. It holds references to the context, the options and
// the opened files, which must all outlive it, and its own callbacks capture this, so it must stay
// where it was built.
class PrintRun {
  public:
    PrintRun(JobContext& context, const PrintOptions& options, std::vector<OpenedFile>& files,
             const PageGeometry& geometry, std::optional<int> pages)
        : context_(context),
          options_(options),
          files_(files),
          geometry_(geometry),
          totalPages_(pages),
          sink_(*context.host.sink()),
          canvas_(context.host, context.profile) {
        halftone_.method = options.dither;
        halftone_.gamma = options.gamma;
        halftone_.fourColour = context.profile.pagePlanes() == 4;
        // The feeder exists only with a page length; elsewhere its presence is the test for ending
        // pages by feeding paper instead of by form feed.
        if (geometry.pageLength) {
            feeder_.emplace(*geometry.pageLength, feedUnitsPerInch(context.profile));
        }
        PageJobOptions pageOptions = context.pageJobOptions();
        // With a page length, printPicture feeds the rest of each page itself. A form feed on top
        // of that would move the paper twice.
        if (geometry.pageLength) pageOptions.formFeed = false;
        // The capture takes the context's own stop test before the assignment replaces it, so both
        // stay in force. A page whose rows have failed also counts as a request to stop, which
        // keeps the job from going on with a picture that cannot be read further.
        pageOptions.stopRequested = [this, asked = pageOptions.stopRequested] {
            return (current_ != nullptr && current_->failed()) || (asked && asked()) || stopAsked();
        };
        // Built here and not in the initialiser list, because the page options have to be complete
        // first.
        job_.emplace(context.host, context.profile, pageOptions);
    }

    JobOutcome run();

  private:
    JobOutcome printPicture(const image::InputFile& file, const image::Picture& picture,
                            const Placement& placement);
    JobOutcome printInText(const image::InputFile& file, const image::Picture& page,
                           const Placement& placement);
    JobOutcome fault(const std::string& message) const;
    bool stopAsked() const { return options_.stopRequested && options_.stopRequested(); }
    void report(int strip, int strips) const;

    JobContext& context_;
    const PrintOptions& options_;
    std::vector<OpenedFile>& files_;
    PageGeometry geometry_;
    // Empty when some input could not tell its page count in advance; it is only passed on to
    // progress.
    std::optional<int> totalPages_;
    const Sink& sink_;
    RasterCanvas canvas_;
    image::HalftoneOptions halftone_;
    std::optional<FormFeeder> feeder_;
    std::optional<PageJob> job_;
    // Set only while job_->print() runs, for the stop test above. The page is local to the loop in
    // printPicture, so the pointer must be cleared before the page goes.
    const RasterPage* current_ = nullptr;
    // Pages finished so far over all files and both routes; a page that was stopped or failed is
    // not added by printPicture.
    int pagesDone_ = 0;
    std::unique_ptr<TextPages> textPages_;
};

// Ends the run as bad input. The page count always goes into pagesSent, but into the message only
// when a device is named, as in "... (1 page went to the printer before it)".
JobOutcome PrintRun::fault(const std::string& message) const {
    JobOutcome outcome;
    outcome.kind = JobOutcome::Kind::badInput;
    outcome.message = message;
    outcome.pagesSent = pagesDone_;
    // A printer has the pages before the fault; a file is left as it was.
    if (!context_.options.device.empty()) {
        outcome.message += " (" + plural(pagesDone_, "page") + " went to the printer before it)";
    }
    return outcome;
}

void PrintRun::report(int strip, int strips) const {
    if (!options_.progress) return;
    // The page in progress is not yet in pagesDone_, hence the one added.
    options_.progress({pagesDone_ + 1, totalPages_, strip, strips, sink_.counters().bytes});
}

// Prints one placed picture on as many pages as its height needs and counts each when it is
// complete. Returns early with the outcome of the first page that fails or is stopped.
JobOutcome PrintRun::printPicture(const image::InputFile& file, const image::Picture& picture,
                                  const Placement& placement) {
    const image::PixelKind pdfKind =
        halftone_.fourColour ? image::PixelKind::rgb : image::PixelKind::grey;
    // One row source serves all pages of the picture. RasterPage is given no starting row, so the
    // pages have to be made in order from this same object.
    PictureRows rows(file, picture, placement, halftone_, pdfKind, options_.pdfSliceBytes);
    const auto width = static_cast<std::uint16_t>(placement.width);
    for (std::uint32_t done = 0; done < placement.height;) {
        // The last page takes what is left: 500 rows at 240 a page make pages of 240, 240 and 20
        // rows.
        const std::uint32_t rowsHere = std::min(geometry_.rowsPerPage, placement.height - done);
        RasterPage page(canvas_, rows, width, rowsHere);
        ProgressPage counted(page, context_.profile.pins,
                             [this](int strip, int strips) { report(strip, strips); });
        current_ = &page;
        JobOutcome outcome = job_->print(counted);
        current_ = nullptr;
        if (outcome.kind != JobOutcome::Kind::done) return outcome;
        // Tested before the stop, because a failed page itself makes the stop test true. The other
        // way round, a damaged file would be reported as a stopped job.
        if (page.failed()) return fault(rows.fault());
        if (outcome.stopped) return outcome;
        ++pagesDone_;
        if (feeder_) {
            const std::uint32_t pins = context_.profile.pins;
            // A partly filled pass feeds as far as a full one, so passes are rounded up: 20 rows
            // on 24 pins are 1 pass. The feeder is told the paper already moved and returns what
            // is still to be fed to end the page.
            const std::uint64_t passes = (rowsHere + pins - 1) / pins;
            const auto rest =
                static_cast<std::uint32_t>(feeder_->endPage(passes * geometry_.passFeed));
            const std::vector<std::uint8_t> feed = feedCommands(rest);
            // This feed is sent outside job_->print(), so it goes through the job's retrier here.
            // The page is already counted, and the message names it as the last one sent if the
            // sending is given up.
            std::string why;
            if (!feed.empty() && !job_->retrier().untilSent(
                                     [&] { return context_.host.sink()->send(feed); }, &why)) {
                outcome.kind = JobOutcome::Kind::gaveUp;
                outcome.message = why + "; gave up after page " + std::to_string(pagesDone_) +
                                  ", " + plural(pagesDone_, "page") + " sent completely";
                outcome.pagesSent = pagesDone_;
                return outcome;
            }
        }
        done += rowsHere;
    }
    // run() goes on to the next picture only when the kind is done and nothing was stopped, which
    // this default outcome stands for.
    return {};
}

// Prints a PDF page through TextPages, or as a picture when the page turns out to hold no text.
JobOutcome PrintRun::printInText(const image::InputFile& file, const image::Picture& page,
                                 const Placement& placement) {
    // Made at the first PDF page that needs it and kept for the rest of the job. It gets a pointer
    // to the run's own feeder, so text and picture pages advance the same page position.
    if (!textPages_) {
        const TextPagesSetup setup{options_.render,
                                   geometry_.rowsPerPage,
                                   feeder_ ? &*feeder_ : nullptr,
                                   options_.pdfSliceBytes,
                                   [this] {
                                       return stopAsked() || (context_.options.stopRequested &&
                                                              context_.options.stopRequested());
                                   },
                                   options_.textQuality};
        textPages_ = std::make_unique<TextPages>(context_, canvas_, halftone_, setup);
    }
    TextPages::Result result = textPages_->print(file, page, placement);
    if (result.noText) return printPicture(file, page, placement);
    // Counted before the fault is looked at, so that the message includes the sheets this page had
    // already finished.
    pagesDone_ += result.sheets;
    if (!result.fault.empty()) return fault(result.fault);
    JobOutcome& outcome = result.outcome;
    if (outcome.kind == JobOutcome::Kind::gaveUp) {
        outcome.message += "; gave up after " + plural(pagesDone_, "page") + " sent completely";
    }
    outcome.pagesSent = pagesDone_;
    return outcome;
}

JobOutcome PrintRun::run() {
    for (OpenedFile& opened : files_) {
        const image::InputFile& file = *opened.file;
        bool shrunkNoted = false;  // said once a file
        image::Picture later;
        for (image::Picture* picture = &opened.first; picture != nullptr;) {
            std::string error;
            // The first picture was placed before the job began. Later ones are placed only now,
            // so one that cannot be placed ends the job after earlier pages have printed.
            const std::optional<Placement> placement =
                picture == &opened.first
                    ? opened.firstPlacement
                    : placePicture(*picture, options_.placement, geometry_.printer, &error);
            if (!placement) return fault(file.message(*picture, error));
            if (placement->shrunk < 1 && !shrunkNoted) {
                context_.warnings.push_back(file.message(
                    *picture, "shrunk to " + percent(placement->shrunk) +
                                  (placement->shrunkForLength ? " to fit the page length"
                                                              : " to fit the printable width")));
                shrunkNoted = true;
            }
            JobOutcome outcome = picture->pdf != nullptr && options_.render != Render::graphics
                                     ? printInText(file, *picture, *placement)
                                     : printPicture(file, *picture, *placement);
            if (outcome.kind != JobOutcome::Kind::done || outcome.stopped) return outcome;
            // next() returns false both at the end of the file and on a fault; only the error text
            // tells them apart. That is why the error string is declared afresh for each picture.
            picture = opened.file->next(&later, &error) ? &later : nullptr;
            if (!error.empty()) return fault(error);
        }
    }
    // Reached only when all files have printed to their end; strip 0 of 0 marks this last report.
    if (options_.progress) {
        options_.progress({pagesDone_, totalPages_, 0, 0, sink_.counters().bytes});
    }
    JobOutcome outcome;
    outcome.pagesSent = pagesDone_;
    return outcome;
}

JobReport badInput(std::string message) {
    JobReport report;
    report.outcome.kind = JobOutcome::Kind::badInput;
    report.outcome.message = std::move(message);
    return report;
}

// The rows each page holds and how it ends, from the profile and the page length.
std::optional<PageGeometry> pageGeometry(const Profile& profile, const PrintOptions& options,
                                         std::string* error) {
    PageGeometry geometry;
    geometry.printer = {profile.width, double(profile.resolution[0]),
                        double(profile.resolution[1])};
    const std::uint32_t pins = profile.pins;
    // Whole passes only: a height of 1000 rows on 24 pins gives 41 passes, or 984 rows.
    std::uint32_t passes = profile.height / pins;
    if (options.pageLength) {
        geometry.pageLength = onGrid(*options.pageLength, profile.resolution[1], error);
        if (!geometry.pageLength) return std::nullopt;
        // The feed of one pass is a divisor below, so a profile without one, or with zero, is
        // refused here.
        const std::optional<std::uint32_t> feed = advanceFeed(profile);
        if (!feed || *feed == 0) {
            *error = profile.path +
                     ": --page-length needs a profile whose advance feeds with "
                     "ESC J alone";
            return std::nullopt;
        }
        geometry.passFeed = *feed;
        // Used only to get the units in a page; the run makes its own feeder. In the message
        // below, the length of a pass is rounded up: 24 units at 180 an inch are 3386667 nm, shown
        // as 3.387mm.
        const FormFeeder feeder(*geometry.pageLength, feedUnitsPerInch(profile));
        // Every page holds at least one pass; a shorter length would print longer pages.
        if (feeder.unitsPerPage() < *feed) {
            *error = "--page-length " + millimetresText(geometry.pageLength->nanometres) +
                     " is shorter than one pass of " + profile.stem + " (" +
                     millimetresText((*feed * kNanometresPerInch + feedUnitsPerInch(profile) - 1) /
                                     feedUnitsPerInch(profile)) +
                     ")";
            return std::nullopt;
        }
        // With 1980 units a page and 24 a pass, 82 passes fit and 12 units are left for the end of
        // the page. The upper bound keeps the rows within 16 bits, as strips are addressed with
        // 16-bit rows: 24 pins allow 2730 passes.
        passes = static_cast<std::uint32_t>(
            std::min<std::uint64_t>(feeder.unitsPerPage() / *feed, 0xFFFF / pins));
    }
    // At least one pass, even if the profile's height is below its pins. Zero rows would make
    // printPicture loop without end and pagesFor divide by zero.
    geometry.rowsPerPage = std::max<std::uint32_t>(passes, 1) * pins;
    geometry.printer.length = geometry.rowsPerPage;
    return geometry;
}

// Rounds up: 500 rows at 240 a page need 3 pages.
std::uint32_t pagesFor(std::uint32_t rows, const PageGeometry& geometry) {
    return (rows + geometry.rowsPerPage - 1) / geometry.rowsPerPage;
}

}  // namespace

JobReport printPictures(JobRunner& runner, const PrintOptions& options) {
    keepFreedMemoryForReuse();
    JobReport report;
    if (!runner.prepare(&report)) return report;
    const Profile& profile = runner.profile();
    if (profile.pagePlanes() != 1 && profile.pagePlanes() != 4) {
        return badInput(profile.path +
                        ": print needs a profile of one or four colour planes; "
                        "this one has " +
                        std::to_string(profile.pagePlanes()));
    }
    std::string error;
    if (options.render != Render::graphics && !canPrintText(profile, &error)) {
        return badInput(error);
    }
    const std::optional<PageGeometry> geometry = pageGeometry(profile, options, &error);
    if (!geometry) return badInput(error);
    // Bytes and descriptors may be named "-" too, so only an input with neither of them counts as
    // standard input.
    const auto standardInputs = std::count_if(
        options.files.begin(), options.files.end(),
        [](const PrintInput& input) { return !input.bytes && input.fd < 0 && input.path == "-"; });
    if (standardInputs > 1) return badInput("FILE: - (standard input) can be given only once");
    if (standardInputs > 0 && options.copies > 1) {
        return badInput("copies " + std::to_string(options.copies) +
                        ": - (standard input) can be read only once; give a file");
    }
    // The copies, collated: every input in order, then again.
    std::vector<PrintInput> inputs;
    // A count below 1 still prints everything once.
    for (int copy = 0; copy < std::max(options.copies, 1); ++copy) {
        inputs.insert(inputs.end(), options.files.begin(), options.files.end());
    }

    // Every file opened and its first picture placed before any output; the page count
    // where every file tells it in advance.
    std::vector<OpenedFile> files;
    // Starts at zero and is emptied by the first input that cannot tell its length; it then stays
    // empty whatever follows.
    std::optional<int> pages = 0;
    for (const PrintInput& input : inputs) {
        OpenedFile opened;
        // Bytes come before a descriptor, and a descriptor before the path, which then serves only
        // as a name.
        if (input.bytes) {
            opened.file =
                image::InputFile::fromBytes(input.path, *input.bytes, options.pdfPages, &error);
        } else if (input.fd >= 0) {
            opened.file =
                image::InputFile::fromDescriptor(input.path, input.fd, options.pdfPages, &error);
        } else {
            opened.file = image::InputFile::open(input.path, options.pdfPages, &error);
        }
        if (!opened.file) return badInput(error);
        const image::InputFile& file = *opened.file;
        if (!opened.file->next(&opened.first, &error)) return badInput(error);
        const std::optional<Placement> placed =
            placePicture(opened.first, options.placement, geometry->printer, &error);
        if (!placed) return badInput(file.message(opened.first, error));
        opened.firstPlacement = *placed;
        if (file.pdf() != nullptr) {
            // Every chosen page is sized and placed now, so a page that cannot be placed is
            // refused before any output. Page numbers count from 1, while pageSize() counts from
            // 0.
            for (int number : file.pdfPages()) {
                image::Picture page;
                page.number = number;
                const image::PdfPageSize size = file.pdf()->pageSize(number - 1, &error);
                if (!error.empty()) return badInput(file.message(error));
                const auto pagePlaced =
                    placePdfPage(size, options.placement, geometry->printer, &error);
                if (!pagePlaced) return badInput(file.message(page, error));
                if (pages) *pages += static_cast<int>(pagesFor(pagePlaced->height, *geometry));
            }
        } else if (file.pictureCount() && pages) {
            *pages += static_cast<int>(pagesFor(placed->height, *geometry));
        } else {
            pages.reset();
        }
        files.push_back(std::move(opened));
    }

    // The run can be built only here, as it needs the context the runner hands over. It borrows
    // the files and options from this function, so the callback must not be kept after run()
    // returns.
    return runner.run([&](JobContext& context) {
        PrintRun run(context, options, files, *geometry, pages);
        return run.run();
    });
}

}  // namespace host

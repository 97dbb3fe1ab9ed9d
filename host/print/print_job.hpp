// The print job of pictures and documents: every input file opened and its first header
// checked before the job starts, then each picture placed, turned into 4-bit colours and
// printed on as many raster pages as its length takes, one page at a time. Front ends (the
// pinprint command, the demo) only fill in the options and report what comes back.
//
// The job ends with bad input (JobOutcome::Kind::badInput) for a file that is missing,
// unknown, empty, damaged, cut short, locked or larger than the limits: before any output
// when the first header shows it, else after the pages already printed (which the message
// counts when they went to a printer). A profile of two or three planes is refused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/image/colour_separation.hpp"
#include "host/image/image_limits.hpp"
#include "host/image/page_ranges.hpp"
#include "host/job/job_runner.hpp"
#include "host/job/page_length.hpp"
#include "host/print/placement.hpp"
#include "host/print/text_pages.hpp"
#include "host/text/text_job.hpp"

namespace host {

struct PrintProgress {
    int page = 0;              // the page being printed, from 1
    std::optional<int> pages;  // how many the job prints, when known in advance
    int strip = 0;             // strips of the page done
    int strips = 0;            // strips of the page
    std::uint64_t bytesSent = 0;
};

// One input: a file ("-" is standard input, at most once), bytes held in memory, or an open
// descriptor (a regular file may be given more than once: each reads it from the start).
struct PrintInput {
    std::string path;  // or the name of the bytes or the descriptor in messages
    std::optional<std::string> bytes;
    int fd = -1;
};

struct PrintOptions {
    std::vector<PrintInput> files;
    image::PageRanges pdfPages;  // pages of each PDF
    PlacementOptions placement;
    // How PDF pages print: as bit images (graphics), in the printer's fonts alone (text), or
    // their text in the printer's fonts and the rest as bit images (mixed).
    Render render = Render::graphics;
    // The quality text and mixed print their characters in (24-pin printers).
    TextQuality textQuality = TextQuality::letter;
    image::DitherMethod dither = image::DitherMethod::floydSteinberg;
    double gamma = 1.0;
    std::optional<PageLength> pageLength;  // continuous forms; else form feeds (or none)
    // Each copy prints every input once more, from a page of its own (an input read from a
    // pipe cannot be printed twice).
    int copies = 1;
    // How a text prints (printTextInput); pictures and PDFs leave it aside.
    TextChoices text;
    // Pixel bytes of a PDF page rendered at a time. poppler interprets the whole page for
    // each slice, so a page is rendered in one piece whenever it fits.
    std::uint64_t pdfSliceBytes = image::kMaxPdfSliceBytes;
    // Asked between passes and between pages: once true, the page in progress ends after
    // its pass and is ejected, and no further page starts (a cancelled job).
    std::function<bool()> stopRequested;
    // Called after every strip and once more when the job ends.
    std::function<void(const PrintProgress&)> progress;
};

// Runs the job through `runner` (its formFeed option decides the form feeds when there is
// no page length). Warnings (a PDF page shrunk to fit) are in the report.
JobReport printPictures(JobRunner& runner, const PrintOptions& options);

}  // namespace host

// PDF pages printed in the printer's own fonts. Each word of a page's text (poppler's
// text_list) goes out as characters at the place the page puts it, as if the page were
// printed as graphics with the same placement: ESC $ to its left edge (1/60 in) and ESC J
// down to its baseline, in one downward sweep of the paper. The run of words in one font
// takes the widest of the printer's faces that keeps each word within its width on the page
// (proportional with the profile's width table, or 10, 12, 15, 17 or 20 characters an
// inch), bold and italic from the font's name; headings of twice the body size or more in
// double height (24-pin printers, ESC w: up from the same baseline) and double width where
// it fits.
//
// `text` leaves out everything else, with one warning a page saying how much ink that was;
// `mixed` prints it as bit-image graphics through the module in the same sweep: the page is
// rendered with the words' glyphs blank (lines through their boxes stay), and each pass that holds
// dots goes out where it lies, the text lines inside it after it, so that the paper never feeds
// backwards. A character no printer set holds stays in the graphics in `mixed` and prints as '?' in
// `text`. A page without text prints as graphics in both, with a warning.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/image/colour_separation.hpp"
#include "host/image/image_limits.hpp"
#include "host/image/input_file.hpp"
#include "host/job/job_runner.hpp"
#include "host/job/page_length.hpp"
#include "host/print/placement.hpp"
#include "host/raster/raster_page.hpp"

namespace host {

enum class Render { graphics, text, mixed };

// "graphics", "text" or "mixed".
std::optional<Render> renderNamed(const std::string& name);

// The quality the printer's own characters print in: letter quality, or draft at three
// times the speed. Only 24-pin printers have both (ESC x); the others print their one.
enum class TextQuality { letter, draft };

// "letter" or "draft".
std::optional<TextQuality> textQualityNamed(const std::string& name);

// Where a character's baseline lies below the head's top pin: the ascent of the 10.5 point
// letter-quality face, 0.13 in.
constexpr double kBaselineBelowTopPinInches = 0.13;
// Where ESC - underlines: 1/72 in below the baseline.
constexpr double kUnderlineBelowBaselineInches = 1.0 / 72;

// Whether `profile` can print PDF text; one line naming it in `error` when not.
bool canPrintText(const Profile& profile, std::string* error);

struct TextPagesSetup {
    Render render = Render::text;
    std::uint32_t rowsPerSheet = 0;  // whole passes a sheet holds
    FormFeeder* feeder = nullptr;    // continuous forms; else form feeds (or none)
    std::uint64_t pdfSliceBytes = image::kMaxPdfSliceBytes;  // pixels rendered at a time
    std::function<bool()> stopRequested;  // a cancelled job: asked between lines and passes
    TextQuality quality = TextQuality::letter;
};

class TextPages {
  public:
    TextPages(JobContext& context, RasterCanvas& canvas, const image::HalftoneOptions& halftone,
              const TextPagesSetup& setup);
    ~TextPages();
    TextPages(const TextPages&) = delete;
    TextPages& operator=(const TextPages&) = delete;

    struct Result {
        bool noText = false;  // nothing printed: the page is to print as graphics
        JobOutcome outcome;   // how the page ended when it printed
        std::string fault;    // the file's fault (a page that cannot be rendered)
        int sheets = 0;       // sheets printed whole
    };
    // Prints PDF page `page` of `file`, placed as `placement` says.
    Result print(const image::InputFile& file, const image::Picture& page,
                 const Placement& placement);

  private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace host

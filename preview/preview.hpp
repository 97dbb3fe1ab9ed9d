// pinprint's previewer: an interpreter of ESC/P print streams that draws what a dot-matrix
// printer puts on paper. It reads streams only and shares no code with the driver or the
// host, so that tests can check the driver's output against it.
//
// Using it:
//
//     preview::RenderOptions options;               // 180 x 180 dpi, 24-pin units
//     options.grid = {360, 180, 24};
//     auto rendering = preview::renderAll(bytes, options);
//     if (!rendering.error.empty()) ...             // refused: one line naming the byte
//     const preview::PagePicture& page = rendering.pages[0];
//     bool inked = page.dot(preview::Plane::Black, 10, 3);
//     preview::writePicture(page, "page.png", {}, &error);
//
// or, as `pinprint preview` does, preview::previewFile({"in.prn", "out.png", options}).
//
// Coordinates: a picture is on the dot grid of the profile (or of `grid`). Dot (0, 0) is
// where the print head stood when the stream started, or after a form feed. Positions are
// kept exactly (in 1/21600 inch, which every printer unit divides) and rounded to the grid,
// to the nearest dot, only where a dot is placed, so no rounding error adds up.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "preview/limits.hpp"
#include "preview/stream_stats.hpp"

namespace preview {

// The dot grid pictures are drawn on. `pins` chooses the family of units: 24 or more pins
// count ESC J, ESC 3 and ESC A in 24-pin units (n/180, n/60 inch), fewer in 9-pin units
// (n/216, n/72 inch).
struct Grid {
    std::uint32_t horizontalDpi = 180;
    std::uint32_t verticalDpi = 180;
    std::uint32_t pins = 24;
};

// What a profile tells the previewer: its grid, and the proportional width table of its
// [text] table (empty when it has none).
struct ProfileGrid {
    Grid grid;
    std::vector<std::uint8_t> widthTable;
};

// Reads `resolution`, `pins` and `[text] width_table` / `table_position` of a printer
// profile. The width table is looked for beside the profile, then in `tableFolder` (the
// bundled profiles' folder, say) when one is given. On failure returns nothing and sets
// `error` to one line naming the file and field.
std::optional<ProfileGrid> readProfileGrid(const std::string& path, std::string* error,
                                           const std::string& tableFolder = "");

// A page length in 1/21600 inch, from its exact length in nanometres or, when that is 0, from
// thousandths of a dot of the grid's rows; nothing, with `error` saying why, when it is shorter
// than a dot or longer than one picture may be.
std::optional<std::int64_t> pageLengthUnits(std::int64_t nanometres, std::int64_t dotThousandths,
                                            const Grid& grid, std::string* error);

// One band of the ribbon. The numbers are the bits of a colour value: bit 0 yellow, 1
// magenta, 2 cyan, 3 black.
enum class Plane { Yellow = 0, Magenta = 1, Cyan = 2, Black = 3 };
constexpr int kPlanes = 4;

// A character as the printer put it on paper, for checking a stream's text against where
// its source placed it.
struct PrintedCharacterAt {
    int page = 0;        // from 1
    char32_t code = 0;   // Unicode
    std::int64_t x = 0;  // the left edge of its cell, 1/21600 inch from the paper's left
    // Its baseline, 1/21600 inch down from the page's top: where the glyphs are drawn.
    std::int64_t baseline = 0;
    std::int64_t advance = 0;  // how far it moved the head
    bool proportional = false;
    bool bold = false;
    bool italic = false;
    bool doubleWidth = false;
    bool doubleHeight = false;
    bool letterQuality = false;  // else draft (ESC x)
};

struct RenderOptions {
    Grid grid;
    // The form length in 1/21600 inch. When set, the paper is cut into pages this long
    // (continuous forms included) and a form feed moves to the top of the next one. When not,
    // every form feed ends a page, and a page is as long as the form length the stream set
    // (ESC C, ESC ( C) or as the paper it used, whichever is longer.
    std::optional<std::int64_t> pageLength;
    // The same length exactly, in nanometres, when it is not a whole number of 1/21600 inch
    // (0 for one given in dots). Page k then ends k lengths down rounded to the nearest ESC J
    // unit (1/180 inch in 24-pin units, 1/216 in 9-pin ones), where a stream that feeds its
    // continuous forms with ESC J, carrying the fractions over, ends it.
    std::int64_t pageLengthNanometres = 0;
    // Proportional widths (ESC p 1) in 1/360 inch, laid out as the profiles' width tables
    // are. Empty: the widths of Liberation Serif at 10.5 point, the face the text is drawn
    // in, which is where the bundled table's figures come from.
    std::vector<std::uint8_t> widthTable;
    // How ESC ( v counts in a stream that has set no unit with ESC ( U. false: in rows of the
    // last ESC . raster band (1/72 inch at 72 dpi, 1/180 at 180), what CUPS's rastertoepson
    // assumes of the printer, with a warning; true: in 1/360 inch, the unit an ESC/P2
    // printer starts with, which prints such pages squeezed.
    bool strictRelativeFeed = false;
    // Where the Liberation TrueType fonts are (Debian's fonts-liberation2).
    std::string fontFolder = kDefaultFontFolder;
    // Called for every printable character, blanks included, when set.
    std::function<void(const PrintedCharacterAt&)> onCharacter;
    // When set, filled with what each page costs on paper, estimated with `speeds`.
    StreamStats* stats = nullptr;
    PrinterSpeeds speeds = typicalSpeeds(24);
};

// One page as the printer left it: a bilevel picture of each band of the ribbon.
class PagePicture {
  public:
    PagePicture() = default;

    int number() const { return number_; }  // 1 for the first page
    std::uint32_t width() const { return width_; }
    std::uint32_t height() const { return height_; }
    std::uint32_t rowBytes() const { return rowBytes_; }

    // Whether the plane holds a dot at (x, y); false outside the picture.
    bool dot(Plane plane, std::uint32_t x, std::uint32_t y) const;
    // Whether the plane holds any dot at all.
    bool inked(Plane plane) const;
    // Row y of a plane: rowBytes() bytes, one bit a dot, the most significant bit leftmost;
    // bits past width() are 0. Rows that hold no dot read as a blank row.
    const std::uint8_t* row(Plane plane, std::uint32_t y) const;
    // The number of dots a plane holds.
    std::uint64_t countDots(Plane plane) const;

  private:
    friend class PageCanvas;

    int number_ = 0;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t rowBytes_ = 0;
    std::uint32_t storedRows_ = 0;  // rows kept in each inked plane; those below are blank
    std::array<std::vector<std::uint8_t>, kPlanes> planes_;  // empty: the plane holds no dot
    std::vector<std::uint8_t> blankRow_;
};

struct RenderResult {
    // Empty on success; otherwise one line (with the byte offset) saying why the stream
    // was refused, such as a page longer than a picture may be.
    std::string error;
    // Lines about what was passed over: an unknown command (once a kind), a stream that ends
    // inside a command, dots that fell outside the picture.
    std::vector<std::string> warnings;
    int pages = 0;
};

// Renders `stream`, calling `onPage` with every page as it is finished; the picture is
// valid only during the call, so memory stays within one page. `onPage` returns false to
// stop (with `stopReason` as the result's error).
RenderResult renderStream(
    std::span<const std::uint8_t> stream, const RenderOptions& options,
    const std::function<bool(const PagePicture&, std::string* stopReason)>& onPage);

// Renders `stream` and keeps every page: for tests and small streams.
struct Rendering : RenderResult {
    std::vector<PagePicture> pages;
};
Rendering renderAll(std::span<const std::uint8_t> stream, const RenderOptions& options);

enum class PictureFormat { Png, Pbm, Ppm };

// The format a file name asks for by its extension (.png, .pbm, .ppm), if any.
std::optional<PictureFormat> formatOfPath(const std::string& path);

struct PictureOptions {
    PictureFormat format = PictureFormat::Png;
    // A band written alone as a bilevel picture. Without it, PNG and PPM compose the planes as
    // ink on white paper and PBM shows every dot of any colour.
    std::optional<Plane> plane;
};

// Encodes a page in memory.
std::vector<std::uint8_t> encodePicture(const PagePicture& page, const PictureOptions& options);

// Writes a page to `path`, through a temporary file renamed into place, so that a failure
// leaves what was there. Returns false with `error` set on failure.
bool writePicture(const PagePicture& page, const std::string& path, const PictureOptions& options,
                  std::string* error);

// `pinprint preview` as a call: reads `input`, renders it and writes the pages. One page
// goes to `output` itself; several to `output` with -1, -2, ... before the extension;
// `page` writes that page alone to `output`. Nothing is written unless every page is.
struct PreviewRequest {
    std::string input;
    std::string output;
    RenderOptions render;
    std::optional<Plane> plane;
    std::optional<int> page;  // 1 for the first
    // What the pictures may hold: one file, and all of them together.
    std::uint64_t pictureBytesLimit = kMaxPictureBytes;
    std::uint64_t previewBytesLimit = kMaxPreviewBytes;
    // Asked after each page and before the pictures are put in place; once true (a signal
    // to the command), the preview ends, writing nothing, and the outcome says stopped.
    std::function<bool()> stopRequested;
};

struct PreviewOutcome {
    std::string error;                  // empty on success: one line to report
    std::vector<std::string> warnings;  // each one line, naming the input
    std::vector<std::string> written;   // the files written, in page order
    bool stopped = false;               // stopRequested ended it (error says where)
};

PreviewOutcome previewFile(const PreviewRequest& request);

}  // namespace preview

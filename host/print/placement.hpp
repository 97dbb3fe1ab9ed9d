// Where a picture goes on paper and how many dots it takes. An image's own size is the
// printable width, keeping its aspect ratio on the printer's possibly non-square dots (120 x
// 72 and 360 x 180 dpi are not square); --dpi gives it the size it has at that density,
// --scale S maps one pixel to S dots each way. A PDF page's own size is its size on paper.
// The scaling (host/print/scaling.hpp) then sizes it to the paper; --scale is exact and is
// not scaled. Pictures are placed at the left margin, from the top of the page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/image/input_file.hpp"
#include "host/image/pdf_document.hpp"
#include "host/image/row_reader.hpp"
#include "host/print/scaling.hpp"

namespace host {

// The tallest placed picture: 16,777,215 rows (over 7,000 ft at 180 dpi); more is a fault.
constexpr std::uint32_t kMostPlacedRows = 0xFFFFFF;

struct PlacementOptions {
    enum class Sizing { fitWidth, ownSize, scaled };
    Sizing sizing = Sizing::fitWidth;
    double dpi = 0;    // ownSize: pixels per inch, 0 for the density the file states
    double scale = 1;  // scaled: dots per pixel
    Scaling scaling = Scaling::automatic;
};

struct PrinterGeometry {
    std::uint32_t width = 0;  // printable width in dots
    double dpiX = 0;
    double dpiY = 0;
    std::uint32_t length = 0;  // rows one sheet holds; 0: no bound
};

struct Placement {
    std::uint32_t width = 0;   // dots printed
    std::uint32_t height = 0;  // rows printed
    // The picture's size as scaled, before `fill` cuts it to the paper: the rows and columns
    // from cropTop and cropLeft on are printed. The same as width and height otherwise.
    std::uint32_t fullWidth = 0;
    std::uint32_t fullHeight = 0;
    std::uint32_t cropLeft = 0;
    std::uint32_t cropTop = 0;
    // A PDF page renders at this resolution; an image is resized to fullWidth x fullHeight.
    double renderDpiX = 0;
    double renderDpiY = 0;
    // Shrunk to fit the paper without being asked to (auto, none): the factor, else 1, and
    // whether the page length rather than the width set it.
    double shrunk = 1;
    bool shrunkForLength = false;
};

// An image's placement. Nothing and a one-line reason for a picture that cannot be
// placed (no density for --dpi file, too wide at --scale, too tall).
std::optional<Placement> placeImage(const image::ImageHeader& image,
                                    const PlacementOptions& options, const PrinterGeometry& printer,
                                    std::string* error);

// A PDF page's placement, rendered at the printer's own resolution times the scale.
std::optional<Placement> placePdfPage(const image::PdfPageSize& page,
                                      const PlacementOptions& options,
                                      const PrinterGeometry& printer, std::string* error);

// Either of the two, as the picture is an image or a PDF page.
std::optional<Placement> placePicture(const image::Picture& picture,
                                      const PlacementOptions& options,
                                      const PrinterGeometry& printer, std::string* error);

}  // namespace host

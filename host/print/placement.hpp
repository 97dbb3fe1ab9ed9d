// Where a picture goes on paper and how many dots it takes. By default an image fills the
// printable width and keeps its aspect ratio on the printer's possibly non-square dots
// (120 x 72 and 360 x 180 dpi are not square); --dpi prints it at its own size, --scale S
// maps one pixel to S dots each way. A PDF page prints at its own size, shrunk to the
// printable width when wider. Pictures are placed at the left margin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "host/image/pdf_document.hpp"
#include "host/image/row_reader.hpp"

namespace host {

// The tallest placed picture: 16,777,215 rows (over 7,000 ft at 180 dpi); more is a fault.
constexpr std::uint32_t kMostPlacedRows = 0xFFFFFF;

struct PlacementOptions {
    enum class Sizing { fitWidth, ownSize, scaled };
    Sizing sizing = Sizing::fitWidth;
    double dpi = 0;    // ownSize: pixels per inch, 0 for the density the file states
    double scale = 1;  // scaled: dots per pixel
};

struct PrinterGeometry {
    std::uint32_t width = 0;  // printable width in dots
    double dpiX = 0;
    double dpiY = 0;
};

struct Placement {
    std::uint32_t width = 0;   // dots
    std::uint32_t height = 0;  // rows
    // A PDF page renders at this resolution; an image is resized to width x height.
    double renderDpiX = 0;
    double renderDpiY = 0;
    // Shrunk to the printable width: the factor, else 1.
    double shrunk = 1;
};

// An image's placement. Nothing and a one-line reason for a picture that cannot be
// placed (no density for --dpi file, too wide at --scale, too tall).
std::optional<Placement> placeImage(const image::ImageHeader& image,
                                    const PlacementOptions& options, const PrinterGeometry& printer,
                                    std::string* error);

// A PDF page's placement, rendered at the printer's own resolution (or shrunk).
std::optional<Placement> placePdfPage(const image::PdfPageSize& page,
                                      const PrinterGeometry& printer, std::string* error);

}  // namespace host

#include "host/print/placement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace host {

namespace {

std::uint32_t dots(double value) {
    return value < 1 ? 1u : static_cast<std::uint32_t>(std::lround(value));
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool tallEnough(const Placement& placed, std::string* error) {
    if (placed.height <= kMostPlacedRows) return true;
    *error = "placed " + std::to_string(placed.width) + " dots wide it would be " +
             std::to_string(placed.height) + " rows long, more than the " +
             std::to_string(kMostPlacedRows) + " a picture may take";
    return false;
}

}  // namespace

std::optional<Placement> placeImage(const image::ImageHeader& image,
                                    const PlacementOptions& options, const PrinterGeometry& printer,
                                    std::string* error) {
    Placement placed;
    const double w = image.width, h = image.height;
    switch (options.sizing) {
        case PlacementOptions::Sizing::fitWidth: {
            // The picture's own shape: square pixels unless the file says otherwise.
            const double pixelAspect =
                image.dpiX > 0 && image.dpiY > 0 ? image.dpiX / image.dpiY : 1.0;
            const double inches = printer.width / printer.dpiX;
            placed.width = printer.width;
            placed.height = dots(inches * (h / w) * pixelAspect * printer.dpiY);
            break;
        }
        case PlacementOptions::Sizing::ownSize: {
            const double dpiX = options.dpi > 0 ? options.dpi : image.dpiX;
            const double dpiY = options.dpi > 0 ? options.dpi : image.dpiY;
            if (!(dpiX > 0 && dpiY > 0)) {
                *error = "the file states no resolution for --dpi file; give --dpi N";
                return std::nullopt;
            }
            double width = w / dpiX * printer.dpiX, height = h / dpiY * printer.dpiY;
            if (width > printer.width) {
                placed.shrunk = printer.width / width;
                height *= placed.shrunk;
                width = printer.width;
            }
            placed.width = dots(width);
            placed.height = dots(height);
            break;
        }
        case PlacementOptions::Sizing::scaled: {
            placed.width = dots(w * options.scale);
            placed.height = dots(h * options.scale);
            if (placed.width > printer.width) {
                *error = "at --scale " + number(options.scale) + " the image is " +
                         std::to_string(placed.width) + " dots wide, more than the printable " +
                         std::to_string(printer.width);
                return std::nullopt;
            }
            break;
        }
    }
    if (!tallEnough(placed, error)) return std::nullopt;
    return placed;
}

std::optional<Placement> placePdfPage(const image::PdfPageSize& page,
                                      const PrinterGeometry& printer, std::string* error) {
    constexpr double kPointsPerInch = 72;
    Placement placed;
    placed.renderDpiX = printer.dpiX;
    placed.renderDpiY = printer.dpiY;
    double width = page.width / kPointsPerInch * printer.dpiX;
    if (width > printer.width + 0.5) {
        placed.shrunk = printer.width / width;
        placed.renderDpiX *= placed.shrunk;
        placed.renderDpiY *= placed.shrunk;
        width = printer.width;
    }
    placed.width = std::min(dots(width), printer.width);
    placed.height = dots(page.height / kPointsPerInch * placed.renderDpiY);
    if (!tallEnough(placed, error)) return std::nullopt;
    return placed;
}

}  // namespace host

/*
 * Turns a picture's own size into dots on paper. placeImage() and placePdfPage() work out that
 * size, scaleToPaper() picks a factor and the edge that sets it, and finish() adds the crop,
 * records any shrink and checks the limits; an image at a fixed scale skips the last two. A
 * failure returns nothing and writes its reason through `error`, which must point to a string.
 */
#include "host/print/placement.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "host/image/image_limits.hpp"

namespace host {

namespace {

std::uint32_t dots(double value) {
    // A picture takes at least one dot each way, however small: 0.3 gives 1, and 2.5 rounds to 3.
    return value < 1 ? 1u : static_cast<std::uint32_t>(std::lround(value));
}

std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

bool tallEnough(const Placement& placed, std::string* error) {
    // Tests the full height, so rows that `fill` would cut off count as well.
    if (placed.fullHeight <= kMostPlacedRows) return true;
    *error = "placed " + std::to_string(placed.fullWidth) + " dots wide it would be " +
             std::to_string(placed.fullHeight) + " rows long, more than the " +
             std::to_string(kMostPlacedRows) + " a picture may take";
    return false;
}

// The factor that sizes a picture of w x h dots (its own size) to the paper, and the edge
// of the paper that sets it, which then takes exactly the paper's dots. `slack` is how far
// past the printable width a picture may reach and still count as fitting.
struct Scale {
    // With neither edge set, the picture keeps its own size.
    double factor = 1;
    bool byWidth = false;
    bool byLength = false;
};

Scale scaleToPaper(double w, double h, Scaling scaling, const PrinterGeometry& printer,
                   double slack) {
    const double byWidth = printer.width / w;
    // With no page length this factor is infinite, so `fit` goes by the width.
    const double byLength =
        printer.length > 0 ? printer.length / h : std::numeric_limits<double>::infinity();
    Scale scale;
    switch (scaling) {
        case Scaling::none:
        case Scaling::automatic:
            // These two only ever shrink. The length is tested at the factor the width gave, and
            // its own factor is then the smaller, so the width still fits: 1000 x 3000 dots on 800
            // x 2000 first gets 0.8, which is 2400 rows, then 0.667. With `none` the length is not
            // tested.
            if (w > printer.width + slack) scale = {byWidth, true, false};
            if (scaling == Scaling::automatic && printer.length > 0 &&
                dots(h * scale.factor) > printer.length) {
                scale = {byLength, false, true};
            }
            break;
        case Scaling::fit:
            // The smaller factor keeps both edges on the paper, and it may enlarge: 400 x 400 dots
            // on 800 x 1000 become 800 x 800.
            scale =
                byWidth <= byLength ? Scale{byWidth, true, false} : Scale{byLength, false, true};
            break;
        // The larger factor covers the paper and runs past one edge: the same 400 x 400 become
        // 1000 x 1000, of which finish() keeps 800 columns.
        case Scaling::fill:
            // Without a page length there is nothing to fill but the width.
            scale = printer.length == 0 || byWidth >= byLength ? Scale{byWidth, true, false}
                                                               : Scale{byLength, false, true};
            break;
    }
    return scale;
}

// Sizes, crop and the shrink to report, once the full size is known.
std::optional<Placement> finish(Placement placed, const Scale& scale, Scaling scaling,
                                const PrinterGeometry& printer, std::string* error) {
    placed.width = std::min(placed.fullWidth, printer.width);
    placed.height = placed.fullHeight;
    // Only `fill` cuts the height; otherwise a picture longer than the sheet keeps all its rows.
    if (scaling == Scaling::fill && printer.length > 0) {
        placed.height = std::min(placed.fullHeight, printer.length);
    }
    // Centres the crop: 1000 dots on 800 drop 100 at the left. Neither difference can go below
    // zero, as the printed size is at most the full size.
    placed.cropLeft = (placed.fullWidth - placed.width) / 2;
    placed.cropTop = (placed.fullHeight - placed.height) / 2;
    if (scale.factor < 1 && (scaling == Scaling::automatic || scaling == Scaling::none)) {
        placed.shrunk = scale.factor;
        placed.shrunkForLength = scale.byLength;
    }
    // The picture is resized to its full width before it is cropped, so the full width is what has
    // to stay within the limit.
    if (placed.fullWidth > image::kMaxImageSide) {
        *error = "filled to the page it would be " + std::to_string(placed.fullWidth) +
                 " dots wide, more than the " + std::to_string(image::kMaxImageSide) +
                 " a picture may take";
        return std::nullopt;
    }
    if (!tallEnough(placed, error)) return std::nullopt;
    return placed;
}

}  // namespace

std::optional<Placement> placeImage(const image::ImageHeader& image,
                                    const PlacementOptions& options, const PrinterGeometry& printer,
                                    std::string* error) {
    Placement placed;
    const double w = image.width, h = image.height;
    double width = 0, height = 0;  // the image's own size in dots
    switch (options.sizing) {
        case PlacementOptions::Sizing::fitWidth: {
            // The picture's own shape: square pixels unless the file says otherwise.
            const double pixelAspect =
                image.dpiX > 0 && image.dpiY > 0 ? image.dpiX / image.dpiY : 1.0;
            const double inches = printer.width / printer.dpiX;
            width = printer.width;
            // Goes through inches because the printer's dots need not be square: 2880 dots at 360
            // dpi are 8 in, so a 1000 x 500 image with square pixels is 4 in tall, or 720 rows at
            // 180 dpi.
            height = inches * (h / w) * pixelAspect * printer.dpiY;
            break;
        }
        case PlacementOptions::Sizing::ownSize: {
            // A density given in the options replaces both of the file's, even where those differ.
            const double dpiX = options.dpi > 0 ? options.dpi : image.dpiX;
            const double dpiY = options.dpi > 0 ? options.dpi : image.dpiY;
            // Written as a negation so that a density that is not a number fails too.
            if (!(dpiX > 0 && dpiY > 0)) {
                *error = "the file states no resolution for --dpi file; give --dpi N";
                return std::nullopt;
            }
            // 300 pixels at 150 per inch are 2 in, which is 720 dots at 360 dpi.
            width = w / dpiX * printer.dpiX;
            height = h / dpiY * printer.dpiY;
            break;
        }
        case PlacementOptions::Sizing::scaled: {
            // One pixel, S dots: exact, so never scaled to the paper.
            placed.width = placed.fullWidth = dots(w * options.scale);
            placed.height = placed.fullHeight = dots(h * options.scale);
            if (placed.width > printer.width) {
                *error = "at --scale " + number(options.scale) + " the image is " +
                         std::to_string(placed.width) + " dots wide, more than the printable " +
                         std::to_string(printer.width);
                return std::nullopt;
            }
            if (!tallEnough(placed, error)) return std::nullopt;
            // The crop offsets stay 0 and the shrink stays 1, since nothing was cut or scaled to
            // the paper.
            return placed;
        }
    }
    const Scale scale = scaleToPaper(width, height, options.scaling, printer, 0);
    // The edge that set the factor takes the paper's own count, so rounding the product cannot
    // leave it a dot off.
    placed.fullWidth = scale.byWidth ? printer.width : dots(width * scale.factor);
    placed.fullHeight = scale.byLength ? printer.length : dots(height * scale.factor);
    return finish(placed, scale, options.scaling, printer, error);
}

std::optional<Placement> placePdfPage(const image::PdfPageSize& page,
                                      const PlacementOptions& options,
                                      const PrinterGeometry& printer, std::string* error) {
    constexpr double kPointsPerInch = 72;
    // The half dot of slack keeps a page at its own size when only a fraction of a dot is over:
    // 576.05 points at 360 dpi are 2880.25 dots, which on 2880 keep the factor 1.
    const Scale scale =
        scaleToPaper(page.width / kPointsPerInch * printer.dpiX,
                     page.height / kPointsPerInch * printer.dpiY, options.scaling, printer, 0.5);
    Placement placed;
    // The factor goes into the resolution, so the page is rendered at its final size and not
    // resized afterwards.
    placed.renderDpiX = printer.dpiX * scale.factor;
    placed.renderDpiY = printer.dpiY * scale.factor;
    placed.fullWidth =
        scale.byWidth ? printer.width : dots(page.width / kPointsPerInch * placed.renderDpiX);
    // Within half a dot of the width counts as fitting it.
    if (options.scaling != Scaling::fill) {
        // A width of 2880.5 passes the slack but rounds to 2881; this brings it back to 2880.
        // Under `fill` the excess must stay for finish() to crop.
        placed.fullWidth = std::min(placed.fullWidth, printer.width);
    }
    placed.fullHeight =
        scale.byLength ? printer.length : dots(page.height / kPointsPerInch * placed.renderDpiY);
    return finish(placed, scale, options.scaling, printer, error);
}

std::optional<Placement> placePicture(const image::Picture& picture,
                                      const PlacementOptions& options,
                                      const PrinterGeometry& printer, std::string* error) {
    // A picture without a pixel reader is taken as a PDF page, placed by its pdfSize.
    return picture.pixels != nullptr ? placeImage(picture.pixels->header(), options, printer, error)
                                     : placePdfPage(picture.pdfSize, options, printer, error);
}

}  // namespace host

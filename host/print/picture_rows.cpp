/*
 * Builds a chain of row readers and pulls one row through it per call. The constructor puts a
 * resized image or a rendered PDF page at its head and a crop behind that if the placement needs
 * one; next() then halftones each row, while nextPacked() takes the bits as they are.
 */
#include "host/print/picture_rows.hpp"

#include <algorithm>

#include "host/image/resampler.hpp"
#include "host/print/cropped_rows.hpp"

namespace host {

PictureRows::PictureRows(const image::InputFile& file, const image::Picture& picture,
                         const Placement& placement, const image::HalftoneOptions& halftone,
                         image::PixelKind pdfKind, std::uint64_t pdfSliceBytes)
    : file_(file), picture_(picture), halftoner_(halftone, placement.width) {
    if (picture.pixels != nullptr) {
        image::RowReader* pixels = picture.pixels;
        if (!halftone.fourColour) {
            // Held in a member because rows_ goes on reading from it after the constructor
            // returns.
            grey_ = image::asGrey(*pixels);
            pixels = grey_.get();
        }
        rows_ = image::resample(*pixels, placement.fullWidth, placement.fullHeight);
    } else {
        // poppler interprets the whole page for each slice, so the slices are as tall as the
        // budget allows: the page as it renders, before `fill` cuts it to the paper.
        const std::uint64_t rowBytes =
            std::uint64_t{placement.fullWidth} * image::samplesPerPixel(pdfKind);
        // At 8640 bytes a row, a budget of 4,000,000 gives slices of 462 rows. A budget smaller
        // than one row still gives one, and a slice is never taller than the page.
        const auto pdfSliceRows = static_cast<std::uint32_t>(
            std::clamp<std::uint64_t>(pdfSliceBytes / std::max<std::uint64_t>(rowBytes, 1), 1,
                                      std::max<std::uint32_t>(placement.fullHeight, 1)));
        rows_ = picture.pdf->renderPage(picture.pdfIndex, placement.renderDpiX,
                                        placement.renderDpiY, placement.fullWidth,
                                        placement.fullHeight, pdfKind, pdfSliceRows);
    }
    if (placement.width != placement.fullWidth || placement.height != placement.fullHeight) {
        // CroppedRows keeps only a reference, so the full-size reader needs an owner that lives as
        // long as rows_.
        uncropped_ = std::move(rows_);
        rows_ = std::make_unique<CroppedRows>(*uncropped_, placement.cropLeft, placement.cropTop,
                                              placement.width, placement.height);
    }
    pixels_.resize(rows_->header().rowBytes());
    // Asked after the crop, which clears bilevel: a cropped picture goes through next().
    packed_ = rows_->header().bilevel && !halftone.fourColour;
}

bool PictureRows::nextPacked(std::span<std::uint8_t> bits) {
    if (!rows_->readBits(bits)) {
        if (fault_.empty()) fault_ = file_.message(picture_, rows_->error());
        return false;
    }
    return true;
}

bool PictureRows::next(std::span<std::uint8_t> colours) {
    if (!rows_->readRow(pixels_)) {
        // The first failure is kept; later calls do not replace its message.
        if (fault_.empty()) fault_ = file_.message(picture_, rows_->error());
        return false;
    }
    halftoner_.row(pixels_, rows_->header().kind, colours);
    return true;
}

}  // namespace host

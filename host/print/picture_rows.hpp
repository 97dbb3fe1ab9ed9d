// A placed picture as rows of 4-bit colours for raster pages: its pixels read (and for an
// image resized) row by row, then separated and dithered. One source serves every page a
// tall picture flows over.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "host/image/colour_separation.hpp"
#include "host/image/input_file.hpp"
#include "host/print/placement.hpp"
#include "host/raster/raster_page.hpp"
#include "interface/host_interface.hpp"

namespace host {

class PictureRows : public ColourRows {
  public:
    // `file` and `picture` must outlive the rows. For a PDF page `kind` is the pixels to
    // render (grey for one ink, RGB for four), `pdfSliceBytes` the most pixel bytes rendered
    // at a time: the page renders in as few slices as that allows.
    PictureRows(const image::InputFile& file, const image::Picture& picture,
                const Placement& placement, const image::HalftoneOptions& halftone,
                image::PixelKind pdfKind, std::uint64_t pdfSliceBytes);

    bool next(std::span<std::uint8_t> colours) override;
    // A bilevel picture kept at its size prints its own dots whatever the dither and tone
    // (black and white stay so): on a monochrome page its rows go packed.
    bool packed() const override { return packed_; }
    bool nextPacked(std::span<std::uint8_t> bits) override;
    // One line naming the file and picture, once next() has failed.
    const std::string& fault() const { return fault_; }

  private:
    const image::InputFile& file_;
    const image::Picture& picture_;
    std::unique_ptr<image::RowReader> grey_;       // an image's lightness, for one ink
    std::unique_ptr<image::RowReader> uncropped_;  // what `fill` cuts to the paper
    std::unique_ptr<image::RowReader> rows_;       // resized image, or rendered PDF page
    image::Halftoner halftoner_;
    std::vector<std::uint8_t> pixels_;
    bool packed_ = false;
    std::string fault_;
};

}  // namespace host

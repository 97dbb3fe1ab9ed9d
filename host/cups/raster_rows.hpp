// One raster page's rows as the module's 4-bit colours, cropped to the printable width.
// 1-bit rasters are their own dots; grey and CMYK rasters are dithered by the Halftoner, as
// pinprint print dithers pictures. A raster that ends early reads on as white paper.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/cups/raster_format.hpp"
#include "host/cups/raster_source.hpp"
#include "host/cups/rendered_cmyk.hpp"
#include "host/image/colour_separation.hpp"
#include "host/raster/raster_page.hpp"

namespace host {

class RasterRows : public ColourRows {
  public:
    // `width` dots of each row are kept (at most the raster's); `fourColour` for a profile
    // with four planes.
    RasterRows(RasterSource& reader, const RasterFormat& format, std::uint32_t width,
               bool fourColour);

    // Fills `colours` (width bytes) with the next row of the page; once the raster has
    // ended before the page's last row, with white rows (truncated() says so), so that
    // every row that came prints.
    bool next(std::span<std::uint8_t> colours) override;
    // A 1-bit raster on a mono printer is handed over packed, as it comes.
    bool packed() const override { return packed_; }
    bool nextPacked(std::span<std::uint8_t> bits) override;

    // Reads `count` more rows without printing them; true when one of them held a dot.
    bool skipRows(std::uint32_t count);

    bool truncated() const { return truncated_; }
    std::uint32_t rowsRead() const { return rowsRead_; }

  private:
    bool readLine();
    void bitsToColours(std::span<std::uint8_t> colours) const;
    void toPixels();

    RasterSource& reader_;
    RasterFormat format_;
    std::uint32_t width_;
    std::uint8_t ink_;                                       // the colour of a 1-bit raster's dot
    std::array<std::array<std::uint8_t, 8>, 256> expanded_;  // a byte's eight dots as colours
    std::vector<std::uint8_t> line_;                         // one raster line as read
    std::vector<std::uint8_t> pixels_;  // grey or RGB, white 255, for the halftoner
    RenderedCmyk cmyk_;                 // a CMYK raster's pixels as RGB
    image::Halftoner halftoner_;
    bool packed_;
    bool truncated_ = false;
    std::uint32_t rowsRead_ = 0;
};

}  // namespace host

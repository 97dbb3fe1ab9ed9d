// A page of raster lines from the worker's input as rows of grey or RGB pixels, read as the
// page is drawn: the printable columns only (from the side margin on, at most the profile's
// width), 1-bit and 8-bit black turned into lightness. Lines the page did not send, and
// every line once the job is cancelled, are white.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "app/worker/raster_input.hpp"
#include "host/image/row_reader.hpp"

namespace app {

class RasterRows : public image::RowReader {
  public:
    RasterRows(RasterInput& input, const PageHeader& page, std::uint16_t printableWidth,
               std::function<bool()> cancelled);

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override;

  private:
    RasterInput& input_;
    PageHeader page_;
    std::function<bool()> cancelled_;
    std::vector<std::uint8_t> line_;
    bool ended_ = false;
};

}  // namespace app

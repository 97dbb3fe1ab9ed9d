// A raster page's rows of 4-bit colours from memory, `width` colours a row, row after row.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "host/raster/raster_page.hpp"

namespace testing_support {

class MemoryRows : public host::ColourRows {
  public:
    // Fails on reaching row `failAt` when it is given, as a picture cut short would.
    MemoryRows(std::uint32_t width, std::vector<std::uint8_t> pixels, int failAt = -1)
        : width_(width), pixels_(std::move(pixels)), failAt_(failAt) {}
    bool next(std::span<std::uint8_t> colours) override {
        if (row_ == failAt_) return false;
        std::copy_n(pixels_.begin() + std::ptrdiff_t(row_) * width_, width_, colours.begin());
        ++row_;
        return true;
    }

  private:
    std::uint32_t width_;
    std::vector<std::uint8_t> pixels_;
    int failAt_;
    int row_ = 0;
};

}  // namespace testing_support

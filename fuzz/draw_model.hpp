// A dot-by-dot model of one strip of every colour plane, written from the drawing rules
// rather than from the module's byte-wise code, for the drawing operations' fuzz target.
// Each figure is clipped to the strip's rows and the row's dots before any dot is set, so
// that arguments of any size cost no more than the dots they reach.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzz {

// A tiling pattern as the host describes it: rows of (width + 7) / 8 bytes.
struct ModelPattern {
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t startRow = 0;
    std::uint16_t startBit = 0;
    std::vector<std::uint8_t> bits;

    std::uint32_t stride() const { return (width + 7u) / 8u; }
    // Whether dot k of fill row j lies under a 1 bit.
    bool covers(std::uint32_t k, std::uint32_t j) const;
};

class StripModel {
  public:
    // The strip `stripIndex` of a page drawn in strips of `rowsPerStrip` rows, each buffer
    // row `rowBytes` long, every byte starting as `background`.
    StripModel(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, std::uint16_t stripIndex,
               unsigned planes, std::uint8_t background);

    const std::vector<std::uint8_t>& plane(unsigned index) const { return planes_[index]; }

    // Spans are rectangles one row high, vertical runs rectangles one dot wide.
    void rect(std::uint16_t x, std::uint16_t y, std::uint32_t w, std::uint32_t h,
              std::uint16_t colour);
    void line(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
              std::uint16_t colour);
    // Drawn only when its first row lies in the strip; its later rows end at the strip's end.
    void pattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                 const ModelPattern& pattern, std::uint16_t colour);

  private:
    bool holdsRow(std::uint32_t row) const { return row >= top_ && row <= bottom_; }
    // Forces dot (x, row) of every plane to the colour's bit for that plane.
    void put(std::uint32_t x, std::uint32_t row, std::uint16_t colour);

    std::uint32_t rowDots_;
    std::uint32_t rowBytes_;
    std::uint32_t top_;
    std::uint32_t bottom_;  // below top_ when the strip holds no page row
    std::vector<std::vector<std::uint8_t>> planes_;
};

}  // namespace fuzz

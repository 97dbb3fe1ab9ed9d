// The page being printed: a bilevel picture per band of the ribbon that grows as dots land
// further right and further down. Planes are allocated only when a dot lands in them.
#pragma once

#include <cstdint>

#include "preview/preview.hpp"

namespace preview {

class PageCanvas {
  public:
    explicit PageCanvas(std::uint32_t width);

    // Makes room for a dot at column `x` and row `y` (x below kMaxPictureWidth). Returns
    // false, changing nothing, when the page would then hold more than kMaxPictureDots or
    // kMaxPictureHeight rows.
    bool reach(std::uint32_t x, std::uint32_t y);
    // Row `y` of plane `plane`, allocating the plane; `y` must have been reached.
    std::uint8_t* row(int plane, std::uint32_t y);
    // Sets dot (x, y), reached before, in every plane whose bit is set in `planes`.
    void set(unsigned planes, std::uint32_t x, std::uint32_t y) {
        for (int plane = 0; plane < kPlanes; ++plane) {
            if (planes & (1u << plane)) row(plane, y)[x >> 3] |= 0x80 >> (x & 7);
        }
    }

    // One past the rightmost and the lowest dot reached.
    std::uint32_t inkRight() const { return inkRight_; }
    std::uint32_t inkBottom() const { return inkBottom_; }
    bool holdsInk() const { return inkBottom_ > 0; }

    // The page as a picture `width` x `height` (width at least inkRight()); the rows below
    // `height` stay for the next page.
    const PagePicture& finish(int number, std::uint32_t width, std::uint32_t height);
    // Starts the next page with the rows the last one did not take, moved to the top.
    void startNext();

  private:
    void restride(std::uint32_t rowBytes);

    PagePicture page_;
    std::uint32_t inkRight_ = 0;
    std::uint32_t inkBottom_ = 0;
};

}  // namespace preview

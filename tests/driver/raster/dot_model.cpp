/*
 * Keeps a whole page as one bit vector per plane and draws on it dot by dot, as the reference for
 * strips drawn by the real code. The drawing calls split their colour into planes with eachPlane
 * and write through put, which does the clipping; fill alone writes the vectors directly. Later
 * calls overwrite earlier ones, so the model must be given the same operations in the same order
 * as the raster before compareStrip sets one strip against its rows.
 */
#include "tests/driver/raster/dot_model.hpp"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace raster_test {

// Steps once along the longer axis per dot and moves on the shorter one whenever the error reaches
// zero. From (0,0) to (3,1) the error starts at 2*1-3 = -1 and becomes 1 after the first dot, so y
// steps just before the third: (0,0), (1,0), (2,1). Equal end points give no dots.
std::vector<Dot> lineWalk(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1) {
    const int dx = std::abs(int{x1} - int{x0});
    const int dy = std::abs(int{y1} - int{y0});
    const int sx = x1 > x0 ? 1 : (x1 < x0 ? -1 : 0);
    const int sy = y1 > y0 ? 1 : (y1 < y0 ? -1 : 0);
    const bool steep = dy > dx;
    const int major = steep ? dy : dx;
    const int minor = steep ? dx : dy;
    int err = 2 * minor - major;
    int x = x0;
    int y = y0;
    std::vector<Dot> dots;
    for (int i = 1; i <= major; ++i) {
        dots.push_back({static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)});
        while (err >= 0) {
            (steep ? x : y) += steep ? sx : sy;
            err -= 2 * major;
        }
        (steep ? y : x) += steep ? sy : sx;
        err += 2 * minor;
    }
    return dots;
}

// Rows stop at 65536, as many as a 16-bit y can address. The planes are sized from rows_, which
// therefore has to stay declared before them.
ModelPage::ModelPage(std::uint16_t rowBytes, std::uint16_t rowsPerStrip, std::uint32_t strips,
                     unsigned planes)
    : rowBytes_(rowBytes),
      rowsPerStrip_(rowsPerStrip),
      rows_(std::min<std::uint32_t>(rowsPerStrip * strips, 0x10000)),
      planes_(planes, std::vector<bool>(std::size_t{rows_} * rowBytes * 8)) {}

// Unlike put, this does no range check; the caller keeps plane, x and y inside the page.
bool ModelPage::dot(unsigned plane, std::uint32_t x, std::uint32_t y) const {
    return planes_[plane][std::size_t{y} * rowBytes_ * 8 + x];
}

void ModelPage::fill(std::uint8_t value) {
    for (auto& plane : planes_) {
        // The byte's highest bit is the leftmost dot, so 0x80 sets columns 0, 8, 16 and so on.
        for (std::size_t i = 0; i < plane.size(); ++i) plane[i] = (value >> (7 - i % 8)) & 1;
    }
}

void ModelPage::put(unsigned plane, std::uint32_t x, std::uint32_t y, bool set) {
    // Callers add offsets in 32 bits, so a run past 65535 arrives here as a large value and is
    // dropped instead of wrapping round to the left or top edge.
    if (x >= rowBytes_ * 8u || y >= rows_) return;
    planes_[plane][std::size_t{y} * rowBytes_ * 8 + x] = set;
}

// Bit n of the colour goes to plane n, and a zero bit clears dots rather than leaving them: colour
// 5 on three planes sets planes 0 and 2 and clears plane 1.
template <class DotFn>
void ModelPage::eachPlane(std::uint16_t colour, DotFn dots) {
    for (unsigned plane = 0; plane < planes_.size(); ++plane) {
        dots(plane, (colour >> plane) & 1);
    }
}

void ModelPage::vline(std::uint16_t x, std::uint16_t y, std::uint16_t length,
                      std::uint16_t colour) {
    eachPlane(colour, [&](unsigned plane, bool set) {
        for (std::uint32_t i = 0; i < length; ++i) put(plane, x, y + i, set);
    });
}

void ModelPage::hspan(std::uint16_t x, std::uint16_t y, std::uint16_t length,
                      std::uint16_t colour) {
    rect(x, y, length, 1, colour);
}

void ModelPage::rect(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                     std::uint16_t colour) {
    eachPlane(colour, [&](unsigned plane, bool set) {
        for (std::uint32_t j = 0; j < h; ++j) {
            for (std::uint32_t k = 0; k < w; ++k) put(plane, x + k, y + j, set);
        }
    });
}

void ModelPage::line(std::uint16_t x0, std::uint16_t y0, std::uint16_t x1, std::uint16_t y1,
                     std::uint16_t colour) {
    const std::vector<Dot> dots = lineWalk(x0, y0, x1, y1);
    eachPlane(colour, [&](unsigned plane, bool set) {
        for (const Dot& d : dots) put(plane, d.x, d.y, set);
    });
}

void ModelPage::pattern(std::uint16_t x, std::uint16_t y, std::uint16_t w, std::uint16_t h,
                        const TestPattern& p, std::uint16_t colour) {
    if (p.width == 0 || p.height == 0 || rowsPerStrip_ == 0) return;
    // Last row of the strip that holds y: with 8 rows a strip and y = 10 it is (1+1)*8-1 = 15, so
    // at most 6 rows are drawn.
    const std::uint32_t stripBottom =
        std::min<std::uint32_t>((y / rowsPerStrip_ + 1) * rowsPerStrip_ - 1, 0xFFFF);
    eachPlane(colour, [&](unsigned plane, bool set) {
        for (std::uint32_t j = 0; j < h && y + j <= stripBottom; ++j) {
            for (std::uint32_t k = 0; k < w; ++k) {
                // Dots the pattern does not cover keep what was there before, whatever the colour.
                if (p.covers(k, j)) {
                    put(plane, x + k, y + j, set);
                }
            }
        }
    });
}

std::string ModelPage::compareStrip(RasterHost& raster, std::uint16_t strip) const {
    const std::uint32_t top = std::uint32_t{strip} * rowsPerStrip_;
    for (unsigned plane = 0; plane < planes_.size(); ++plane) {
        // The host's rows count from the top of the strip and the model's from the top of the
        // page. A last strip that reaches past the page is compared only as far as the page goes.
        for (std::uint32_t r = 0; r < rowsPerStrip_ && top + r < rows_; ++r) {
            for (std::uint32_t x = 0; x < rowBytes_ * 8u; ++x) {
                const bool want = dot(plane, x, top + r);
                if (raster.dot(plane, x, r) != want) {
                    std::ostringstream text;
                    text << "plane " << plane << " strip " << strip << ": dot (" << x << ", "
                         << top + r << ") is " << !want << ", model " << want;
                    return text.str();
                }
            }
        }
    }
    return {};
}

}  // namespace raster_test

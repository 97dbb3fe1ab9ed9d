// Reading a finished page's dots.
#include <algorithm>
#include <bit>

#include "preview/preview.hpp"

namespace preview {

bool PagePicture::dot(Plane plane, std::uint32_t x, std::uint32_t y) const {
    // Dots outside the picture read as not printed. Inside, the high bit is the leftmost dot: x =
    // 10 is bit 0x20 of byte 1.
    if (x >= width_ || y >= height_) return false;
    return (row(plane, y)[x >> 3] & (0x80 >> (x & 7))) != 0;
}

bool PagePicture::inked(Plane plane) const {
    const std::vector<std::uint8_t>& bits = planes_[static_cast<int>(plane)];
    // Stored rows from height_ down belong to the next page, so they are left out here.
    const std::size_t rows = std::min(storedRows_, height_);
    return std::any_of(bits.begin(),
                       bits.begin() + static_cast<std::ptrdiff_t>(
                                          std::min(bits.size(), rows * std::size_t{rowBytes_})),
                       [](std::uint8_t byte) { return byte != 0; });
}

const std::uint8_t* PagePicture::row(Plane plane, std::uint32_t y) const {
    const std::vector<std::uint8_t>& bits = planes_[static_cast<int>(plane)];
    // The shared blank row lets callers read rowBytes_ zero bytes for any y, with no null to check
    // for.
    if (bits.empty() || y >= storedRows_ || y >= height_) return blankRow_.data();
    return bits.data() + std::size_t{y} * rowBytes_;
}

std::uint64_t PagePicture::countDots(Plane plane) const {
    if (planes_[static_cast<int>(plane)].empty()) return 0;
    std::uint64_t count = 0;
    for (std::uint32_t y = 0; y < height_ && y < storedRows_; ++y) {
        const std::uint8_t* bits = row(plane, y);
        // Whole bytes are counted without masking, which relies on no bit being set past width_.
        for (std::uint32_t i = 0; i < rowBytes_; ++i) count += std::popcount(bits[i]);
    }
    return count;
}

}  // namespace preview

/*
 * Stores a page as one bit per dot in planes that share a row stride and a row count, and grows
 * them as dots land. reach must come before row or set for the same dot, since it makes the room
 * and checks the limits. finish lends out the page itself, not a copy; startNext then drops the
 * rows it took and moves the rest to the top.
 */
#include "preview/page_canvas.hpp"

#include <algorithm>
#include <cstring>

namespace preview {

namespace {

std::uint32_t bytesFor(std::uint32_t dots) {
    return (dots + 7) / 8;
}

}  // namespace

PageCanvas::PageCanvas(std::uint32_t width) {
    page_.rowBytes_ = bytesFor(std::max<std::uint32_t>(width, 1));
    page_.blankRow_.assign(page_.rowBytes_, 0);
}

bool PageCanvas::reach(std::uint32_t x, std::uint32_t y) {
    const std::uint32_t rows = std::max(page_.storedRows_, y + 1);
    std::uint32_t rowBytes = page_.rowBytes_;
    // A dot at x = 2880 on rows of 360 bytes needs 361 and gets 540; the growth by half stops at
    // 4096 bytes, the widest picture.
    if (x >= rowBytes * 8) {
        // Wider by half again at least, so that a page drawn left to right restrides rarely.
        rowBytes = std::max(bytesFor(x + 1),
                            std::min(rowBytes + rowBytes / 2, bytesFor(kMaxPictureWidth)));
    }
    // Nothing is changed before this test, so a refused dot leaves the page as it was. y is tested
    // by itself because y + 1 wraps to 0 at the largest y.
    if (y >= kMaxPictureHeight || std::uint64_t{rows} * rowBytes * 8 > kMaxPictureDots) {
        return false;
    }
    // Restriding copies storedRows_ rows out of each allocated plane, so it must come before that
    // count grows, or it would read past their ends.
    if (rowBytes != page_.rowBytes_) restride(rowBytes);
    if (rows > page_.storedRows_) {
        page_.storedRows_ = rows;
        for (auto& plane : page_.planes_) {
            if (!plane.empty()) plane.resize(std::size_t{rows} * page_.rowBytes_, 0);
        }
    }
    inkRight_ = std::max(inkRight_, x + 1);
    inkBottom_ = std::max(inkBottom_, y + 1);
    return true;
}

std::uint8_t* PageCanvas::row(int plane, std::uint32_t y) {
    std::vector<std::uint8_t>& bits = page_.planes_[plane];
    if (bits.empty()) bits.assign(std::size_t{page_.storedRows_} * page_.rowBytes_, 0);
    return bits.data() + std::size_t{y} * page_.rowBytes_;
}

void PageCanvas::restride(std::uint32_t rowBytes) {
    const std::uint32_t old = page_.rowBytes_;
    for (auto& plane : page_.planes_) {
        if (plane.empty()) continue;
        std::vector<std::uint8_t> wider(std::size_t{page_.storedRows_} * rowBytes, 0);
        for (std::uint32_t y = 0; y < page_.storedRows_; ++y) {
            std::memcpy(wider.data() + std::size_t{y} * rowBytes,
                        plane.data() + std::size_t{y} * old, std::min(old, rowBytes));
        }
        plane.swap(wider);
    }
    page_.rowBytes_ = rowBytes;
    page_.blankRow_.assign(rowBytes, 0);
}

const PagePicture& PageCanvas::finish(int number, std::uint32_t width, std::uint32_t height) {
    width = std::max(width, inkRight_);
    if (bytesFor(width) > page_.rowBytes_) restride(bytesFor(width));
    page_.number_ = number;
    page_.width_ = width;
    page_.height_ = height;
    return page_;
}

void PageCanvas::startNext() {
    // With 130 rows stored and a height of 100, 30 rows stay; a page taller than its stored rows
    // leaves none.
    const std::uint32_t taken = std::min(page_.height_, page_.storedRows_);
    const std::uint32_t kept = page_.storedRows_ - taken;
    bool ink = false;
    for (auto& plane : page_.planes_) {
        if (plane.empty()) continue;
        const std::size_t from = std::size_t{taken} * page_.rowBytes_;
        const bool planeInk = std::any_of(plane.begin() + static_cast<std::ptrdiff_t>(from),
                                          plane.end(), [](std::uint8_t byte) { return byte != 0; });
        // An emptied plane reads as blank, and row allocates it again at the current size when
        // next asked for it.
        if (!planeInk) {
            plane.clear();
            continue;
        }
        ink = true;
        plane.erase(plane.begin(), plane.begin() + static_cast<std::ptrdiff_t>(from));
    }
    page_.storedRows_ = ink ? kept : 0;
    for (auto& plane : page_.planes_) {
        if (!plane.empty()) plane.resize(std::size_t{page_.storedRows_} * page_.rowBytes_);
    }
    inkBottom_ = ink ? kept : 0;
    if (!ink) inkRight_ = 0;
    page_.width_ = page_.height_ = 0;
}

}  // namespace preview

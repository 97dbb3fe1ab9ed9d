// Fuzz target for the previewer's ESC/P interpreter: any stream, on one of eight dot grids
// (from 1 dpi to 3,600), with or without a set page length and with either reading of
// ESC ( v. The last byte picks: bits 0-2 the grid, bit 3 pages of 2.5 inches, bit 4 strict
// relative feeds. Every page keeps within the picture limits, every message is one line,
// rows hold no dots past the width, and small pages are encoded as pictures too.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/fuzz_host.hpp"
#include "preview/preview.hpp"

namespace {

using fuzz::check;

constexpr preview::Grid kGrids[8] = {
    {180, 180, 24}, {360, 180, 24}, {360, 360, 24}, {120, 72, 9},
    {60, 72, 9},    {240, 72, 9},   {1, 1, 1},      {3600, 3600, 48},
};
// Pages up to this many dots a plane are encoded as pictures as well.
constexpr std::uint64_t kMostDotsEncoded = 1u << 18;
// Dots of all a stream's pages checked and encoded, so that a stream of many pages stays quick.
constexpr std::uint64_t kMostDotsEncodedAStream = 1u << 21;

bool oneLine(const std::string& text) {
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

void checkPage(const preview::PagePicture& page, int expectedNumber, std::uint64_t* encoded) {
    check(page.number() == expectedNumber, "pages are numbered from 1 in order");
    check(page.width() <= preview::kMaxPictureWidth, "a picture keeps within the widest");
    check(page.height() <= preview::kMaxPictureHeight, "a picture keeps within the tallest");
    check(std::uint64_t{page.width()} * page.height() <= preview::kMaxPictureDots,
          "a picture keeps within the most dots");
    check(page.rowBytes() >= (std::max<std::uint32_t>(page.width(), 1) + 7) / 8 &&
              page.rowBytes() <= (preview::kMaxPictureWidth + 7) / 8,
          "a row holds the picture's width, and a byte at least");
    for (int plane = 0; plane < preview::kPlanes; ++plane) {
        const auto band = static_cast<preview::Plane>(plane);
        check(page.inked(band) == (page.countDots(band) != 0), "a plane is inked by its dots");
    }
    const std::uint64_t dots = std::uint64_t{page.rowBytes()} * 8 * page.height();
    if (dots > kMostDotsEncoded || *encoded + dots > kMostDotsEncodedAStream) return;
    *encoded += dots;
    for (int plane = 0; plane < preview::kPlanes; ++plane) {
        for (std::uint32_t y = 0; y < page.height(); ++y) {
            const std::uint8_t* row = page.row(static_cast<preview::Plane>(plane), y);
            for (std::uint32_t x = page.width(); x < page.rowBytes() * 8; ++x) {
                check(((row[x / 8] >> (7 - x % 8)) & 1) == 0, "bits past the width are 0");
            }
        }
    }
    for (preview::PictureFormat format :
         {preview::PictureFormat::Png, preview::PictureFormat::Pbm}) {
        check(!preview::encodePicture(page, {format, {}}).empty(), "a page encodes");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    preview::RenderOptions options;
    options.grid = kGrids[choice & 7];
    if (choice & 8) {
        // As the command takes it: a length the grid's pictures cannot hold is refused.
        std::string error;
        options.pageLength =
            preview::pageLengthUnits(63'500'000, 0, options.grid, &error);  // 2.5in
    }
    options.strictRelativeFeed = (choice & 16) != 0;

    int pages = 0;
    std::uint64_t encoded = 0;
    const preview::RenderResult result =
        preview::renderStream(std::span<const std::uint8_t>(data, size - 1), options,
                              [&](const preview::PagePicture& page, std::string*) {
                                  checkPage(page, ++pages, &encoded);
                                  return true;
                              });
    check(result.pages == pages, "the result counts the pages drawn");
    check(pages <= preview::kMaxPages, "a stream keeps within the most pages");
    check(result.error.empty() || oneLine(result.error), "a refusal is one line");
    for (const std::string& warning : result.warnings) {
        check(oneLine(warning), "a warning is one line");
    }
    return 0;
}

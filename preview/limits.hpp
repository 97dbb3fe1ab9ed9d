// The previewer's limits: what a stream may make it allocate, and the grids it draws on.
// README's limits table lists them.
#pragma once

#include <cstdint>

namespace preview {

// A picture is never wider than this; dots further right are left out with a warning (no
// carriage is that wide: 13.6 inches at 2400 dpi is 32,640 dots).
constexpr std::uint32_t kMaxPictureWidth = 32768;
// A page longer than this, or holding more dots than kMaxPictureDots, is refused: 262,144
// rows are 1,456 inches at 180 dpi.
constexpr std::uint32_t kMaxPictureHeight = 262144;
// Dots of one plane of one page (32 MiB of bits): 8 x 186 inches at 180 dpi.
constexpr std::uint64_t kMaxPictureDots = std::uint64_t{1} << 28;
// Bytes of one picture file: a page of 2^28 dots is 768 MiB as PPM.
constexpr std::uint64_t kMaxPictureBytes = std::uint64_t{1} << 28;
// Bytes of all the picture files of one preview.
constexpr std::uint64_t kMaxPreviewBytes = std::uint64_t{1} << 31;
// Pages one stream may hold.
constexpr int kMaxPages = 1000;
// A grid's resolution, either axis, in dots per inch.
constexpr std::uint32_t kMinDpi = 1;
constexpr std::uint32_t kMaxDpi = 3600;
// Pins of a grid (the family of units only; any count of 1 or more is a grid).
constexpr std::uint32_t kMaxPins = 1024;
// The largest stream file the previewer reads.
constexpr std::uint64_t kMaxStreamBytes = std::uint64_t{1} << 30;
// The paper's width when the stream sets no right margin: the 80-column carriage, 8 inches.
constexpr std::uint32_t kDefaultPaperInches = 8;

// Debian's fonts-liberation2.
constexpr const char* kDefaultFontFolder = "/usr/share/fonts/truetype/liberation2";

}  // namespace preview

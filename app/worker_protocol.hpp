// What the printer application sends a job worker on its standard input, and how the
// worker is started. The worker writes the printer stream on its standard output and one
// line per problem on its standard error; its exit code says how the job ended.
//
// The raster stream is a sequence of records, each a one-byte tag and its body:
//   'P' page header: eight u32 little-endian words (PageHeader below), then
//   'L' one raster line of PageHeader::bytesPerLine bytes, as often as lines come, then
//   'E' the end of the page (lines not sent print blank).
// The end of the input ends the job. A text job's input is the text itself.
#pragma once

#include <cstdint>

namespace app {

// The worker program, installed beside pinprint-app.
constexpr const char* kWorkerProgram = "pinprint-app-worker";

constexpr std::uint8_t kPageTag = 'P';
constexpr std::uint8_t kLineTag = 'L';
constexpr std::uint8_t kEndPageTag = 'E';

// How the raster's pixels are coded.
enum class PixelFormat : std::uint32_t {
    black1 = 1,  // 1 bit a pixel, 1 = black ink, most significant bit leftmost
    black8 = 2,  // 8 bits a pixel, 255 = full black ink
    grey8 = 3,   // 8 bits a pixel, 0 = black, 255 = white (sGray)
    rgb8 = 4,    // three 8-bit samples a pixel (sRGB)
};

struct PageHeader {
    std::uint32_t width = 0;         // pixels a line, as sent
    std::uint32_t height = 0;        // lines of the page
    std::uint32_t bytesPerLine = 0;  // bytes of one 'L' record's body
    PixelFormat format = PixelFormat::black1;
    std::uint32_t cropLeft = 0;     // pixels left of the printable area, dropped
    std::uint32_t cropWidth = 0;    // pixels kept from cropLeft on (at most the printable width)
    std::uint32_t resolutionX = 0;  // dots per inch
    std::uint32_t resolutionY = 0;
};
constexpr std::uint32_t kPageHeaderWords = 8;
constexpr std::uint32_t kPageHeaderBytes = kPageHeaderWords * 4;

// The largest raster page the worker takes, in pixels a side, and the longest line: a
// header must not make the worker hold more than one line.
constexpr std::uint32_t kMaxPageSide = 65'535;
constexpr std::uint32_t kMaxLineBytes = kMaxPageSide * 3;

// The most copies of a picture or PDF job.
constexpr int kMaxCopies = 999;

// Exit codes of the worker: the same as the pinprint command's.
constexpr int kWorkerDone = 0;
constexpr int kWorkerBadInput = 2;
constexpr int kWorkerPrinterGaveUp = 3;

}  // namespace app

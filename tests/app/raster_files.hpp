// Test pages for the printer application: a bitmap written as a PWG raster page (with
// libcups's own raster writer) and as a PBM or PGM picture for the pinprint command, and a
// reader of a FIFO device that can hold the printer back for a while.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testing_support {

// A 1-bit page: dot(x, y) true prints.
struct Bitmap {
    std::uint32_t width = 0, height = 0;
    std::function<bool(std::uint32_t x, std::uint32_t y)> dot;
};

// `pages` copies of a 1-bit page, the size of `media` (a PWG name) at `dpi`, each page's
// dots from `bitmap` (x and y in page pixels).
void writePwgRaster(const std::string& path, const std::string& media, unsigned dpi,
                    const Bitmap& bitmap, int pages = 1);
// The columns [left, left + width) of `bitmap` as a PBM.
void writePbm(const std::string& path, const Bitmap& bitmap, std::uint32_t left,
              std::uint32_t width);

// Reads a FIFO the printer application writes to, in a thread of its own: after the first
// `holdAfter` bytes it takes nothing for `hold`, then reads on until the writer closes or
// `limit` passes.
class FifoDevice {
  public:
    FifoDevice(const std::string& path, std::size_t holdAfter, std::chrono::milliseconds hold);
    ~FifoDevice();
    std::string uri() const { return "file://" + path_; }
    void start();  // begins reading (the writer's open waits until then)
    // Waits for the writer to close (bounded); the bytes read.
    std::vector<std::uint8_t> finish(std::chrono::seconds limit = std::chrono::seconds(60));

  private:
    struct State;
    std::string path_;
    State* state_;
};

}  // namespace testing_support

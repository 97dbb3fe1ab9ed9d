// Test pages for the printer application: a bitmap written as a PWG raster page (with
// libcups's own raster writer) and as a PBM picture for the pinprint command, and a network
// printer that can stop taking data for a while.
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

// `pages` copies of a 1-bit page, the size of `media` (a PWG name) at `dpi` (across, and
// down unless `verticalDpi` is given), each page's dots from `bitmap` (x and y in page
// pixels).
void writePwgRaster(const std::string& path, const std::string& media, unsigned dpi,
                    const Bitmap& bitmap, int pages = 1, unsigned verticalDpi = 0);
// The columns [left, left + width) of `bitmap` as a PBM.
void writePbm(const std::string& path, const Bitmap& bitmap, std::uint32_t left,
              std::uint32_t width);

// A network printer on loopback (socket://127.0.0.1:PORT, as PAPPL's AppSocket devices
// talk), in a thread of its own: it takes the first `holdAfter` bytes, then nothing for
// `hold` (its small receive window fills, and every pipe behind it), then the rest until the
// printer application closes the connection.
class SocketPrinter {
  public:
    SocketPrinter(std::size_t holdAfter, std::chrono::milliseconds hold);
    ~SocketPrinter();
    std::string uri() const;
    // Waits (bounded) until the printer has taken its first bytes and holds the rest back.
    bool waitUntilHolding(std::chrono::seconds limit = std::chrono::seconds(60)) const;
    // Waits (bounded) for the connection to close; the bytes received.
    std::vector<std::uint8_t> finish(std::chrono::seconds limit = std::chrono::seconds(60));

  private:
    struct State;
    State* state_;
};

}  // namespace testing_support

// The worker's side of the raster records on its standard input (app/worker_protocol.hpp):
// pages and their lines, read as the page is drawn, so that no more than the strip being
// drawn is held. A fault (a record cut short, an unknown tag, a header that breaks the
// limits) fails the input for good with one line saying what was wrong.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/worker_protocol.hpp"

namespace app {

class RasterInput {
  public:
    explicit RasterInput(int fd) : fd_(fd) {}

    // The next page's header; nothing at the end of the input or on a fault (see error()).
    std::optional<PageHeader> nextPage();
    // The page's next line into `line` (the header's bytesPerLine bytes); false once the
    // page has ended or on a fault.
    bool nextLine(std::span<std::uint8_t> line);
    // Reads past the lines of the current page not read yet.
    bool skipRestOfPage();
    const std::string& error() const { return error_; }

  private:
    bool readExactly(std::uint8_t* out, std::size_t size, bool endAllowed);
    bool fail(std::string message);

    // The input is read in large reads, a few a page, rather than two for every line.
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    int fd_;
    std::vector<std::uint8_t> buffer_;
    std::size_t bufferStart_ = 0, bufferEnd_ = 0;  // the bytes read and not handed out yet
    bool inPage_ = false;
    std::uint32_t bytesPerLine_ = 0;
    std::uint64_t offset_ = 0;
    std::string error_;
};

}  // namespace app

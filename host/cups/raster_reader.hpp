// Reads a CUPS raster stream (versions 1, 2 and 3) page by page through libcups, from a
// file descriptor, rows one at a time. libcups asks its input for each row of an
// uncompressed raster alone, so the input is read through a buffer of our own: a few
// reads a page rather than one a row.
#pragma once

#include <cups/raster.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/cups/raster_format.hpp"
#include "host/cups/raster_source.hpp"

namespace host {

class RasterReader : public RasterSource {
  public:
    explicit RasterReader(int fd);
    ~RasterReader();
    RasterReader(const RasterReader&) = delete;
    RasterReader& operator=(const RasterReader&) = delete;

    // Reads the next page's header and checks it. `end` when the stream ends cleanly, with
    // no byte after the last page; `bad`, with `error` naming the page and the fault, for a
    // header cut short, or one libcups or the check refused.
    Next nextPage(RasterFormat* format, std::string* error) override;
    // Reads the next row of the current page, bytesPerLine bytes; false when the stream
    // ends before it.
    bool readRow(std::span<std::uint8_t> row) override;

    int pageNumber() const override { return page_; }
    // A CUPS raster holds every row of a page: one that ends inside a page was cut short.
    std::string cutShort(std::uint32_t rowsRead, std::uint32_t height) const override;
    const cups_page_header2_t& header() const { return header_; }

  private:
    static ssize_t readInput(void* context, unsigned char* buffer, size_t bytes);
    // Up to `bytes` bytes of the input, from the buffer, refilled when it is empty: 0 at the
    // end of the input, -1 on an error.
    ssize_t readBuffered(unsigned char* buffer, size_t bytes);

    // The bytes read from the input at a time.
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    // libcups reads a header straight from the input when it holds no bytes read ahead, so
    // the input ended cleanly when the first read of a header asks for a whole header and
    // finds nothing. A compressed raster is read ahead: the end may have been seen before a
    // header that is then refused, or cut short in the bytes read ahead.
    struct HeaderReads {
        bool reading = false;  // a header is being read
        int calls = 0;         // reads of the input while it is
        bool nothingLeft = false;
        bool ended = false;  // a read while it is found the end
    };

    int fd_;
    std::vector<unsigned char> buffer_;
    std::size_t bufferStart_ = 0, bufferEnd_ = 0;  // the bytes not handed out yet
    bool ended_ = false;                           // a read found the end of the input
    HeaderReads headerReads_;
    cups_raster_t* raster_ = nullptr;
    cups_page_header2_t header_{};
    int page_ = 0;
};

}  // namespace host

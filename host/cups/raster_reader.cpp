/*
 * Turns a CUPS raster stream on a file descriptor into checked page headers and rows. libcups
 * pulls its bytes through a callback, which serves them from a buffer and notes how the input ran
 * out while a header was being read. nextPage uses those notes to tell a clean end after the last
 * page from a header cut short. Headers and rows share one stream, so a page's rows are read
 * before the next header.
 */
#include "host/cups/raster_reader.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

RasterReader::RasterReader(int fd) : fd_(fd), buffer_(kBufferBytes) {
    // libcups reads the sync word inside this call, so readInput already runs here and needs the
    // descriptor and buffer the initialisers set up.
    raster_ = cupsRasterOpenIO(&RasterReader::readInput, this, CUPS_RASTER_READ);
}

RasterReader::~RasterReader() {
    // Closes the libcups stream alone; the descriptor stays open for its owner.
    if (raster_ != nullptr) cupsRasterClose(raster_);
}

ssize_t RasterReader::readBuffered(unsigned char* buffer, size_t bytes) {
    if (bufferStart_ == bufferEnd_) {
        ssize_t got;
        do {
            got = ::read(fd_, buffer_.data(), buffer_.size());
        } while (got < 0 && errno == EINTR);
        if (got <= 0) return got;
        bufferStart_ = 0;
        bufferEnd_ = static_cast<std::size_t>(got);
    }
    const std::size_t taken = std::min(bytes, bufferEnd_ - bufferStart_);
    std::memcpy(buffer, buffer_.data() + bufferStart_, taken);
    bufferStart_ += taken;
    return static_cast<ssize_t>(taken);
}

ssize_t RasterReader::readInput(void* context, unsigned char* buffer, size_t bytes) {
    auto* reader = static_cast<RasterReader*>(context);
    const ssize_t got = reader->readBuffered(buffer, bytes);
    if (got <= 0) reader->ended_ = true;
    HeaderReads& header = reader->headerReads_;
    if (header.reading) {
        const bool wholeHeader =
            bytes == sizeof(cups_page_header_t) || bytes == sizeof(cups_page_header2_t);
        // Only a header's first read can prove a clean end: a whole header asked for, 0 bytes
        // found. A read error sets `ended` but not `nothingLeft`, so it is reported as a header
        // cut short.
        if (header.calls++ == 0) header.nothingLeft = got == 0 && wholeHeader;
        header.ended = header.ended || got <= 0;
    }
    return got;
}

RasterReader::Next RasterReader::nextPage(RasterFormat* format, std::string* error) {
    const std::string where = "page " + std::to_string(page_ + 1) + ": ";
    if (raster_ == nullptr) {
        // libcups reads the sync word when it opens the stream: none means no raster.
        if (ended_ && page_ == 0) return Next::end;
        *error = "the input is not a CUPS raster stream";
        return Next::bad;
    }
    headerReads_ = HeaderReads{true};
    const bool read = cupsRasterReadHeader2(raster_, &header_) != 0;
    headerReads_.reading = false;
    if (!read) {
        if (headerReads_.nothingLeft) return Next::end;
        if (headerReads_.ended) {
            *error = where + "the raster ends inside the page header";
            return Next::bad;
        }
        const char* reason = cupsRasterErrorString();
        *error = where + "libcups refused the page header" +
                 (reason != nullptr && *reason != '\0'
                      ? std::string(": ") + reason
                      : std::string(" (a size of 0, or lines too long to hold)"));
        return Next::bad;
    }
    // Counted before the check, so a page whose header is refused keeps the number its message
    // gives.
    ++page_;
    std::optional<RasterFormat> checked = checkRasterHeader(header_, error);
    if (!checked) {
        *error = where + *error;
        return Next::bad;
    }
    *format = *checked;
    return Next::page;
}

bool RasterReader::readRow(std::span<std::uint8_t> row) {
    return cupsRasterReadPixels(raster_, row.data(), static_cast<unsigned>(row.size())) ==
           row.size();
}

std::string RasterReader::cutShort(std::uint32_t rowsRead, std::uint32_t height) const {
    return "the raster ends after row " + std::to_string(rowsRead) + " of " +
           std::to_string(height) + "; the rest of the page went out blank";
}

}  // namespace host

/*
 * Reads raster records on demand: nextPage checks a header and returns it, nextLine then hands out
 * one line a call until the end-of-page tag, and both take their bytes through readExactly, which
 * refills a shared buffer. The first fault is kept in error_, after which neither method returns
 * anything more. A refusal alone does not tell an ordinary end from a fault; error() does.
 */
#include "app/worker/raster_input.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace app {

// Only the first message is kept, and clearing inPage_ makes nextLine refuse from then on. offset_
// counts bytes handed out, not bytes buffered, so the message names the place the parser had
// reached.
bool RasterInput::fail(std::string message) {
    if (error_.empty()) error_ = "raster input, byte " + std::to_string(offset_) + ": " + message;
    inPage_ = false;
    return false;
}

bool RasterInput::readExactly(std::uint8_t* out, std::size_t size, bool endAllowed) {
    std::size_t done = 0;
    while (done < size) {
        if (bufferStart_ == bufferEnd_) {
            if (buffer_.empty()) buffer_.resize(kBufferBytes);
            const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                // An end is ordinary only before the first byte of a record, and leaves error_
                // empty; after a partial read, or within a page, it is a fault.
                if (got == 0 && done == 0 && endAllowed) return false;
                return fail(got == 0 ? "the input ends inside a record" : std::strerror(errno));
            }
            bufferStart_ = 0;
            bufferEnd_ = static_cast<std::size_t>(got);
        }
        // A record may straddle two reads: with 10 bytes buffered and 32 wanted, 10 are copied,
        // the buffer is refilled, and the other 22 follow.
        const std::size_t taken = std::min(size - done, bufferEnd_ - bufferStart_);
        std::memcpy(out + done, buffer_.data() + bufferStart_, taken);
        bufferStart_ += taken;
        done += taken;
        offset_ += taken;
    }
    return true;
}

std::optional<PageHeader> RasterInput::nextPage() {
    if (!error_.empty()) return std::nullopt;
    if (inPage_ && !skipRestOfPage()) return std::nullopt;
    std::uint8_t tag = 0;
    if (!readExactly(&tag, 1, true)) return std::nullopt;
    if (tag != kPageTag) {
        fail("a page header was expected, not tag " + std::to_string(tag));
        return std::nullopt;
    }
    std::uint8_t bytes[kPageHeaderBytes];
    if (!readExactly(bytes, sizeof bytes, false)) return std::nullopt;
    std::uint32_t words[kPageHeaderWords];
    for (std::uint32_t i = 0; i < kPageHeaderWords; ++i) {
        words[i] = std::uint32_t{bytes[4 * i]} | std::uint32_t{bytes[4 * i + 1]} << 8 |
                   std::uint32_t{bytes[4 * i + 2]} << 16 | std::uint32_t{bytes[4 * i + 3]} << 24;
    }
    // The enum has a fixed 32-bit underlying type, so casting an unknown number is well defined;
    // the range test below rejects it before the format is used.
    PageHeader page{words[0], words[1], words[2], static_cast<PixelFormat>(words[3]),
                    words[4], words[5], words[6], words[7]};
    const std::uint32_t format = words[3];
    if (format < static_cast<std::uint32_t>(PixelFormat::black1) ||
        format > static_cast<std::uint32_t>(PixelFormat::rgb8)) {
        fail("pixel format " + std::to_string(format) + " is unknown");
        return std::nullopt;
    }
    const std::uint64_t bitsPerPixel = page.format == PixelFormat::black1 ? 1
                                       : page.format == PixelFormat::rgb8 ? 24
                                                                          : 8;
    const std::string size =
        "a page of " + std::to_string(page.width) + " x " + std::to_string(page.height) + " pixels";
    if (page.width == 0 || page.height == 0) {
        fail(size + " has no pixels");
        return std::nullopt;
    }
    if (page.width > kMaxPageSide || page.height > kMaxPageSide) {
        fail(size + " is larger than the limit of " + std::to_string(kMaxPageSide) +
             " pixels a side");
        return std::nullopt;
    }
    if (page.bytesPerLine > kMaxLineBytes) {
        fail(size + " has " + std::to_string(page.bytesPerLine) +
             " bytes a line, more than the limit of " + std::to_string(kMaxLineBytes));
        return std::nullopt;
    }
    // Lines may be padded but not too short: 10 one-bit pixels need (10 + 7) / 8 = 2 bytes. Both
    // sums are done in 64 bits, so a huge cropLeft cannot wrap round and pass.
    if (page.bytesPerLine < (page.width * bitsPerPixel + 7) / 8 ||
        std::uint64_t{page.cropLeft} + page.cropWidth > page.width || page.cropWidth == 0) {
        fail(size + ", " + std::to_string(page.bytesPerLine) + " bytes a line, columns " +
             std::to_string(page.cropLeft) + " + " + std::to_string(page.cropWidth) +
             " is out of bounds");
        return std::nullopt;
    }
    inPage_ = true;
    bytesPerLine_ = page.bytesPerLine;
    return page;
}

bool RasterInput::nextLine(std::span<std::uint8_t> line) {
    if (!inPage_) return false;
    std::uint8_t tag = 0;
    if (!readExactly(&tag, 1, false)) return false;
    if (tag == kEndPageTag) {
        inPage_ = false;
        return false;
    }
    if (tag != kLineTag)
        return fail("a line or the page's end was expected, not tag " + std::to_string(tag));
    // The tag is already consumed here, so the stream could not be resumed at a record's start;
    // hence a lasting fault.
    if (line.size() != bytesPerLine_) return fail("a line buffer of the wrong size");
    return readExactly(line.data(), line.size(), false);
}

bool RasterInput::skipRestOfPage() {
    std::vector<std::uint8_t> line(bytesPerLine_);
    while (nextLine(line)) {
    }
    return error_.empty();
}

}  // namespace app

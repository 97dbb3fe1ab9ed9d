// Pictures as streams of rows: every reader and every stage after it (scaling) hands out one
// row at a time, top row first, in 8-bit grey or 8-bit RGB, so that no stage needs a picture
// whole.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace image {

// 8 bits a sample; white is 255. Alpha has been composed over white paper already.
enum class PixelKind : std::uint8_t { grey, rgb };

constexpr unsigned samplesPerPixel(PixelKind kind) {
    return kind == PixelKind::rgb ? 3u : 1u;
}

struct ImageHeader {
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // rows
    PixelKind kind = PixelKind::grey;
    // Pixels per inch the file states (PNG pHYs, JPEG JFIF density); 0 when it says none.
    double dpiX = 0;
    double dpiY = 0;
    // Every pixel is black or white (PBM, 1-bit grey PNG), and readBits() gives rows packed.
    bool bilevel = false;

    std::size_t rowBytes() const { return std::size_t{width} * samplesPerPixel(kind); }
    std::size_t packedRowBytes() const { return (std::size_t{width} + 7) / 8; }
};

// Rows of one picture. After a fault the reader stays failed: every later read returns
// false and error() keeps the first message.
class RowReader {
  public:
    virtual ~RowReader() = default;
    const ImageHeader& header() const { return header_; }
    // Fills `row` (header().rowBytes() bytes) with the next row; false on a fault, and
    // after the last row.
    bool readRow(std::span<std::uint8_t> row) {
        if (!error_.empty()) return false;
        if (rowsRead_ >= header_.height) {
            error_ = "read past the last row";
            return false;
        }
        if (!decodeRow(row)) {
            if (error_.empty()) error_ = "cannot be read";
            return false;
        }
        ++rowsRead_;
        return true;
    }
    // For a bilevel picture, the next row packed instead: header().packedRowBytes() bytes,
    // eight pixels a byte with the first in the most significant bit, a set bit black and
    // the bits past the width clear. Each row is read one way or the other.
    bool readBits(std::span<std::uint8_t> bits) {
        if (!error_.empty()) return false;
        if (rowsRead_ >= header_.height) {
            error_ = "read past the last row";
            return false;
        }
        if (!decodeBits(bits)) {
            if (error_.empty()) error_ = "cannot be read";
            return false;
        }
        ++rowsRead_;
        return true;
    }
    std::uint32_t rowsRead() const { return rowsRead_; }
    // Reads and drops the rows not read yet, so that whatever follows the picture in its file
    // can be read; false on a fault.
    bool skipRemainingRows() {
        std::vector<std::uint8_t> row(header_.rowBytes());
        while (rowsRead_ < header_.height) {
            if (!readRow(row)) return false;
        }
        return true;
    }
    // What went wrong, one line without the file's name; empty while nothing has.
    const std::string& error() const { return error_; }

  protected:
    virtual bool decodeRow(std::span<std::uint8_t> row) = 0;
    virtual bool decodeBits(std::span<std::uint8_t>) { return fail("the picture is not bilevel"); }
    // Clears the bits of a packed row past the picture's width.
    void clearPadBits(std::span<std::uint8_t> bits) const {
        const unsigned used = header_.width % 8;
        if (used != 0) bits[bits.size() - 1] &= static_cast<std::uint8_t>(0xFF00u >> used);
    }
    bool fail(std::string message) {
        if (error_.empty()) error_ = std::move(message);
        return false;
    }

    ImageHeader header_;

  private:
    std::string error_;
    std::uint32_t rowsRead_ = 0;
};

}  // namespace image

/*
 * Reads the six Netpbm types P1 to P6, plain and raw, from a byte stream that may hold several
 * images in a row. start() parses the header and sizes the buffer for a raw row; decodeRow() then
 * delivers samples scaled to 0 to 255, and decodeBits() delivers packed bits with 1 for black. The
 * stream position is the shared state: parsing must stop exactly at the first raster byte.
 * nextNetpbmFollows() checks what stands behind a finished image before openNetpbm() is called
 * again.
 */
#include "host/image/netpbm_reader.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "host/image/image_limits.hpp"

namespace image {

namespace {

// The -1 that stands for the end of the input is not a space, so loops that skip whitespace stop
// there.
bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips whitespace and comments (from # to the end of the line).
void skipSpaceAndComments(ByteSource& source) {
    for (;;) {
        const int c = source.peekByte();
        if (isSpace(c)) {
            source.get();
        } else if (c == '#') {
            // The first get() takes the # itself, and the line end is consumed with the comment. A
            // comment cut off by the end of the input also ends the loop.
            for (int d = source.get(); d != -1 && d != '\n' && d != '\r'; d = source.get()) {
            }
        } else {
            return;
        }
    }
}

// A decimal number after optional whitespace and comments; false when there is none or it
// exceeds `limit`.
bool readNumber(ByteSource& source, std::uint32_t limit, std::uint32_t* value) {
    skipSpaceAndComments(source);
    int c = source.peekByte();
    if (c < '0' || c > '9') return false;
    std::uint64_t number = 0;
    while (c >= '0' && c <= '9') {
        number = number * 10 + static_cast<unsigned>(c - '0');
        // Checked at every digit, so `number` cannot overflow 64 bits however long the digits run.
        // With a limit of 65535, "70000" fails at its last digit, and `value` is left alone.
        if (number > limit) return false;
        source.get();
        // Only peeked, so the character that ends the number stays in the source; start() relies
        // on this to check the whitespace after the header.
        c = source.peekByte();
    }
    *value = static_cast<std::uint32_t>(number);
    return true;
}

// Each byte of a raw PBM row as its eight pixels, 0 for black and 255 for white, in memory
// order.
struct PbmExpansion {
    std::uint8_t pixels[256][8];
    PbmExpansion() {
        for (unsigned byte = 0; byte < 256; ++byte) {
            // The highest bit is the leftmost pixel: 0xA0 expands to 0, 255, 0 and then five times
            // 255.
            for (unsigned i = 0; i < 8; ++i) pixels[byte][i] = (byte & (0x80u >> i)) ? 0 : 255;
        }
    }
};

class NetpbmReader : public RowReader {
  public:
    explicit NetpbmReader(ByteSource& source) : source_(source) {}
    bool start(std::string* error);

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override;
    bool decodeBits(std::span<std::uint8_t> bits) override;

  private:
    bool cutShort() {
        return fail(source_.readError().empty()
                        ? "the image is cut short at row " + std::to_string(rowsRead() + 1)
                        : "cannot be read: " + source_.readError());
    }
    bool plainSample(std::uint32_t* value);
    bool rawSample(const std::uint8_t* bytes, std::uint32_t* value) const;
    // Rounds to nearest: with maxval 15, a 7 gives (1785 + 7) / 15 = 119. `value` must not exceed
    // maxval_, or the result would not fit a byte; decodeRow() checks that first. At the largest
    // maxval the sum still fits 32 bits.
    std::uint8_t scaled(std::uint32_t value) const {
        return static_cast<std::uint8_t>((value * 255u + maxval_ / 2) / maxval_);
    }

    ByteSource& source_;
    char type_ = '1';
    std::uint32_t maxval_ = 1;
    std::vector<std::uint8_t> raw_;
};

bool NetpbmReader::start(std::string* error) {
    const int p = source_.get();
    const int digit = source_.get();
    if (p != 'P' || digit < '1' || digit > '6') {
        *error = "not a Netpbm image header";
        return false;
    }
    type_ = static_cast<char>(digit);
    const bool bilevel = type_ == '1' || type_ == '4';
    std::uint32_t width = 0, height = 0;
    // The full 32-bit range is let through, so that an oversized picture is refused by
    // checkImageSize() with its dimensions and not as a bad header.
    if (!readNumber(source_, 0xFFFFFFFF, &width) || !readNumber(source_, 0xFFFFFFFF, &height)) {
        *error = "the Netpbm header has no valid width and height";
        return false;
    }
    // PBM headers have no maxval, and maxval_ keeps its 1.
    if (!bilevel) {
        if (!readNumber(source_, kMaxNetpbmMaxval, &maxval_) || maxval_ == 0) {
            *error = "the Netpbm header's maxval is not 1 to " + std::to_string(kMaxNetpbmMaxval);
            return false;
        }
    }
    // One whitespace character ends the header; a raw raster follows it directly.
    if (!isSpace(source_.get())) {
        *error = "the Netpbm header does not end in whitespace";
        return false;
    }
    *error = checkImageSize(width, height);
    if (!error->empty()) return false;
    header_.width = width;
    header_.height = height;
    header_.kind = type_ == '3' || type_ == '6' ? PixelKind::rgb : PixelKind::grey;
    header_.bilevel = bilevel;
    const std::size_t samples = header_.rowBytes();
    // Rows are padded to whole bytes: a width of 10 takes 2 bytes.
    if (type_ == '4') raw_.resize((width + 7) / 8);
    // Samples take two bytes as soon as maxval is above 255.
    if (type_ == '5' || type_ == '6') raw_.resize(samples * (maxval_ > 255 ? 2 : 1));
    return true;
}

bool NetpbmReader::plainSample(std::uint32_t* value) {
    // "0110" is four samples here, which readNumber() would take for one number.
    if (type_ == '1') {
        // Plain PBM samples are single digits, with or without whitespace between them.
        skipSpaceAndComments(source_);
        const int c = source_.get();
        if (c == -1) return cutShort();
        if (c != '0' && c != '1') return fail("a plain PBM sample is not 0 or 1");
        *value = static_cast<std::uint32_t>(c - '0');
        return true;
    }
    if (!readNumber(source_, 0xFFFFFFFF, value)) {
        // Tells a file that ends early from one with something other than a number in its raster.
        if (source_.peekByte() == -1) return cutShort();
        return fail("a plain Netpbm sample is not a number");
    }
    return true;
}

// Two-byte samples have the high byte first: 0x01 0x02 is 258. False means the sample is above
// maxval.
bool NetpbmReader::rawSample(const std::uint8_t* bytes, std::uint32_t* value) const {
    *value = maxval_ > 255 ? (std::uint32_t{bytes[0]} << 8 | bytes[1]) : bytes[0];
    return *value <= maxval_;
}

bool NetpbmReader::decodeRow(std::span<std::uint8_t> row) {
    const std::uint32_t width = header_.width;
    const std::size_t samples = row.size();
    if (type_ == '4') {
        // Built when the first raw PBM row is decoded, then shared by later rows and images.
        static const PbmExpansion expansion;
        if (source_.read(raw_.data(), raw_.size()) != raw_.size()) return cutShort();
        const std::uint32_t whole = width / 8;
        for (std::uint32_t i = 0; i < whole; ++i) {
            std::memcpy(&row[8 * std::size_t{i}], expansion.pixels[raw_[i]], 8);
        }
        // The pixels of a partly used last byte are copied singly, because eight at once would run
        // past the row. With a width of 10, memcpy covers pixels 0 to 7, and 8 and 9 come from the
        // top two bits of raw_[1].
        for (std::uint32_t x = whole * 8; x < width; ++x) {
            row[x] = expansion.pixels[raw_[x >> 3]][x & 7];
        }
        return true;
    }
    if (type_ == '5' || type_ == '6') {
        if (source_.read(raw_.data(), raw_.size()) != raw_.size()) return cutShort();
        const std::size_t step = maxval_ > 255 ? 2 : 1;
        for (std::size_t i = 0; i < samples; ++i) {
            std::uint32_t value = 0;
            if (!rawSample(&raw_[i * step], &value)) {
                return fail("row " + std::to_string(rowsRead() + 1) +
                            " has a sample above maxval " + std::to_string(maxval_));
            }
            row[i] = scaled(value);
        }
        return true;
    }
    for (std::size_t i = 0; i < samples; ++i) {
        std::uint32_t value = 0;
        if (!plainSample(&value)) return false;
        if (type_ == '1') {
            // In PBM a 1 is black, the reverse of a grey sample.
            row[i] = value ? 0 : 255;
        } else if (value > maxval_) {
            return fail("row " + std::to_string(rowsRead() + 1) + " has a sample above maxval " +
                        std::to_string(maxval_));
        } else {
            row[i] = scaled(value);
        }
    }
    return true;
}

// Raw PBM is already packed this way and is read straight into `bits`, whose size must be that of
// a file row for the next row to start in the right place.
bool NetpbmReader::decodeBits(std::span<std::uint8_t> bits) {
    if (type_ == '4') {
        if (source_.read(bits.data(), bits.size()) != bits.size()) return cutShort();
    } else {
        // The loop only sets bits, so whatever the buffer held must be cleared first.
        std::fill(bits.begin(), bits.end(), std::uint8_t{0});
        for (std::uint32_t x = 0; x < header_.width; ++x) {
            std::uint32_t value = 0;
            if (!plainSample(&value)) return false;
            // Pixel 10 is bit 0x20 of byte 1.
            if (value) bits[x >> 3] |= static_cast<std::uint8_t>(0x80u >> (x & 7));
        }
    }
    // The unused low bits of a raw row's last byte can hold anything.
    clearPadBits(bits);
    return true;
}

}  // namespace

std::unique_ptr<RowReader> openNetpbm(ByteSource& source, std::string* error) {
    auto reader = std::make_unique<NetpbmReader>(source);
    if (!reader->start(error)) return nullptr;
    return reader;
}

bool nextNetpbmFollows(ByteSource& source, std::string* error) {
    error->clear();
    while (isSpace(source.peekByte())) source.get();
    // -1 comes for the end of the input and for a failed read alike. An empty `error` tells the
    // caller that the file simply ended, possibly after trailing whitespace.
    if (source.peekByte() == -1) {
        if (!source.readError().empty()) *error = "cannot be read: " + source.readError();
        return false;
    }
    // Peeked, not read, since openNetpbm() expects to find the P and the digit itself.
    const std::span<const std::uint8_t> head = source.peek(2);
    if (head.size() < 2 || head[0] != 'P' || head[1] < '1' || head[1] > '6') {
        *error = "bytes after the last image are not a Netpbm image";
        return false;
    }
    return true;
}

}  // namespace image

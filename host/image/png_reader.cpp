/*
 * Decodes a PNG through libpng into rows of 8-bit grey or RGB, or packed bits for a bilevel image,
 * with transparency laid over white. Opening reads the header, checks the size and then chooses
 * libpng's conversions; only after that can rows be read. Both row methods draw on one decoding
 * step, which reads a row at a time, or the whole image at the first row when it is interlaced. A
 * libpng fault jumps out of the guarded call, leaving its reason in a shared message that the
 * caller then reports.
 */
#include "host/image/png_reader.hpp"

#include <png.h>

#include <csetjmp>
#include <vector>

#include "host/image/image_limits.hpp"

namespace image {

namespace {

// A sample composed over white paper with its alpha: transparent is paper white.
inline std::uint8_t overWhite(unsigned value, unsigned alpha) {
    // Adding 127 rounds the division to the nearest value: black at alpha 128 gives (0 + 32385 +
    // 127) / 255 = 127. Alpha 255 returns the value unchanged and alpha 0 returns 255.
    return static_cast<std::uint8_t>((value * alpha + 255u * (255u - alpha) + 127u) / 255u);
}

class PngReader : public RowReader {
  public:
    explicit PngReader(ByteSource& source) : source_(source) {}
    // libpng accepts null pointers here, so a reader whose start failed halfway is destroyed the
    // same way.
    ~PngReader() override { png_destroy_read_struct(&png_, &info_, nullptr); }
    // A copy would destroy the same libpng structs twice, and libpng's callbacks hold this
    // object's address.
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    bool start(std::string* error);

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override;
    bool decodeBits(std::span<std::uint8_t> bits) override;

  private:
    // The image header's fields that choose how the image is decoded.
    struct Ihdr {
        png_uint_32 width = 0, height = 0;
        int depth = 0, colourType = 0, interlace = 0;
    };
    // Reads the header and checks the image's size.
    bool readIhdr(Ihdr* ihdr, std::string* error);
    // Sets libpng to decode rows of 8-bit grey or RGB, with alpha where the image has
    // transparency (1-bit grey without it stays packed), and fills in the picture's header.
    bool setUpDecoding(const Ihdr& ihdr, std::string* error);
    // The next decoded row, as libpng gives it; nothing on a fault.
    const std::uint8_t* nextDecoded();
    // Runs libpng calls; a fatal error inside them lands back here through the jump buffer.
    // `body` must hold nothing that needs destroying, as the jump skips it.
    template <class Body>
    bool guarded(Body&& body) {
        // Set anew for each run, because a jump is valid only while the function that called
        // setjmp is still active. It returns 0 at first and nonzero when png_longjmp comes back.
        if (setjmp(png_jmpbuf(png_))) return false;
        body();
        return true;
    }
    static void onError(png_structp png, png_const_charp message);
    static void onWarning(png_structp, png_const_charp) {}
    static void onRead(png_structp png, png_bytep data, std::size_t length);
    bool decodeWhole();
    void compose(const std::uint8_t* decoded, std::span<std::uint8_t> row) const;

    ByteSource& source_;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
    // The first fault's reason; later ones do not replace it.
    std::string message_;
    unsigned channels_ = 0;  // decoded samples a pixel, alpha included
    bool interlaced_ = false;
    std::size_t decodedRowBytes_ = 0;
    std::vector<std::uint8_t> decoded_;  // one row, or the whole image when interlaced
};

// libpng requires that this handler never return. It keeps a message that onRead has already
// stored, since that one names the real cause.
void PngReader::onError(png_structp png, png_const_charp message) {
    auto* reader = static_cast<PngReader*>(png_get_error_ptr(png));
    if (reader->message_.empty()) reader->message_ = std::string("corrupt PNG: ") + message;
    png_longjmp(png, 1);
}

void PngReader::onRead(png_structp png, png_bytep data, std::size_t length) {
    auto* reader = static_cast<PngReader*>(png_get_io_ptr(png));
    if (reader->source_.read(data, length) == length) return;
    if (reader->message_.empty()) {
        reader->message_ = reader->source_.readError().empty()
                               ? "the PNG file is cut short"
                               : "cannot be read: " + reader->source_.readError();
    }
    // Does not return: it goes through onError to the jump. This text is not shown, as message_ is
    // already filled.
    png_error(png, "cut short");
}

bool PngReader::start(std::string* error) {
    png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning);
    if (png_ != nullptr) info_ = png_create_info_struct(png_);
    if (png_ == nullptr || info_ == nullptr) {
        *error = "out of memory for the PNG decoder";
        return false;
    }
    png_set_read_fn(png_, this, onRead);
    // The size limits are ours, checked by readIhdr with a message that names them.
    png_set_user_limits(png_, 0x7FFFFFFF, 0x7FFFFFFF);
    Ihdr ihdr;
    // The size is checked before any decoding is set up or a row buffer allocated.
    return readIhdr(&ihdr, error) && setUpDecoding(ihdr, error);
}

bool PngReader::readIhdr(Ihdr* ihdr, std::string* error) {
    const bool read = guarded([&] {
        png_read_info(png_, info_);
        png_get_IHDR(png_, info_, &ihdr->width, &ihdr->height, &ihdr->depth, &ihdr->colourType,
                     &ihdr->interlace, nullptr, nullptr);
    });
    if (!read) {
        *error = message_;
        return false;
    }
    *error = checkImageSize(ihdr->width, ihdr->height);
    return error->empty();
}

bool PngReader::setUpDecoding(const Ihdr& ihdr, std::string* error) {
    png_uint_32 resolutionX = 0, resolutionY = 0;
    int unit = 0;
    // The conversions must be requested before png_read_update_info, and the channels and row
    // bytes asked for after it, so that they describe the converted rows.
    const bool transformed = guarded([&] {
        if (ihdr.colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png_);
        // 1-bit grey without transparency stays packed: it is bilevel.
        const bool transparent = png_get_valid(png_, info_, PNG_INFO_tRNS) != 0;
        header_.bilevel = ihdr.colourType == PNG_COLOR_TYPE_GRAY && ihdr.depth == 1 && !transparent;
        // Spreads small samples over the full range: 2-bit values 0 to 3 become 0, 85, 170 and
        // 255.
        if (ihdr.colourType == PNG_COLOR_TYPE_GRAY && ihdr.depth < 8 && !header_.bilevel) {
            png_set_expand_gray_1_2_4_to_8(png_);
        }
        if (transparent) png_set_tRNS_to_alpha(png_);
        if (ihdr.depth == 16) png_set_scale_16(png_);
        // Returns the number of passes: 7 for an interlaced image, 1 otherwise.
        interlaced_ = png_set_interlace_handling(png_) > 1;
        png_read_update_info(png_, info_);
        channels_ = png_get_channels(png_, info_);
        decodedRowBytes_ = png_get_rowbytes(png_, info_);
        // When the image has no pHYs chunk the three variables keep their zeros, and the header's
        // resolution is left alone below.
        png_get_pHYs(png_, info_, &resolutionX, &resolutionY, &unit);
    });
    if (!transformed) {
        *error = message_;
        return false;
    }
    header_.width = ihdr.width;
    header_.height = ihdr.height;
    header_.kind = channels_ >= 3 ? PixelKind::rgb : PixelKind::grey;
    // pHYs counts pixels a metre and an inch is 0.0254 m, so 11811 becomes 299.9994 dpi.
    if (unit == PNG_RESOLUTION_METER && resolutionX != 0 && resolutionY != 0) {
        header_.dpiX = resolutionX * 0.0254;
        header_.dpiY = resolutionY * 0.0254;
    }
    // Multiplied in 64 bits so that the limit is compared with the true size: 4000 x 3000 pixels
    // with four channels need 48,000,000 bytes.
    const std::uint64_t heldBytes = std::uint64_t{decodedRowBytes_} * ihdr.height;
    if (interlaced_ && heldBytes > kMaxHeldImageBytes) {
        *error = "the interlaced PNG needs " + std::to_string(heldBytes) +
                 " bytes decoded whole, more than the limit of " +
                 std::to_string(kMaxHeldImageBytes);
        return false;
    }
    // An interlaced image gets its buffer in decodeWhole, when its first row is read.
    if (!interlaced_) decoded_.resize(decodedRowBytes_);
    return true;
}

bool PngReader::decodeWhole() {
    decoded_.resize(decodedRowBytes_ * header_.height);
    // The row pointers live outside the guarded body, so a jump out of png_read_image does not
    // skip their destruction.
    std::vector<png_bytep> rows(header_.height);
    for (std::uint32_t y = 0; y < header_.height; ++y) rows[y] = &decoded_[y * decodedRowBytes_];
    png_bytepp pointers = rows.data();
    return guarded([&] { png_read_image(png_, pointers); });
}

void PngReader::compose(const std::uint8_t* decoded, std::span<std::uint8_t> row) const {
    const std::uint32_t width = header_.width;
    if (header_.bilevel) {
        // A set bit is white in a PNG.
        for (std::uint32_t x = 0; x < width; ++x) {
            // The leftmost pixel is the highest bit: x = 10 tests mask 0x20 of byte 1.
            row[x] = (decoded[x >> 3] & (0x80u >> (x & 7))) ? 255 : 0;
        }
        return;
    }
    // Alpha comes last in a pixel, so 2 is grey with alpha and 4 is RGB with alpha; 1 and 3 need
    // no blending.
    switch (channels_) {
        case 1:
        case 3:
            std::copy(decoded, decoded + row.size(), row.begin());
            break;
        case 2:
            for (std::uint32_t x = 0; x < width; ++x) {
                row[x] = overWhite(decoded[2 * x], decoded[2 * x + 1]);
            }
            break;
        case 4:
            for (std::uint32_t x = 0; x < width; ++x) {
                const std::uint8_t* pixel = decoded + 4 * x;
                for (unsigned c = 0; c < 3; ++c) row[3 * x + c] = overWhite(pixel[c], pixel[3]);
            }
            break;
    }
}

// For an image that is not interlaced the pointer leads into a buffer that the next call
// overwrites, and each call moves libpng on by one row, so call it once for each row.
const std::uint8_t* PngReader::nextDecoded() {
    if (interlaced_) {
        if (rowsRead() == 0 && !decodeWhole()) return nullptr;
        return &decoded_[rowsRead() * decodedRowBytes_];
    }
    png_bytep target = decoded_.data();
    if (!guarded([&] { png_read_row(png_, target, nullptr); })) return nullptr;
    return target;
}

bool PngReader::decodeRow(std::span<std::uint8_t> row) {
    const std::uint8_t* decoded = nextDecoded();
    if (decoded == nullptr) return fail(message_);
    compose(decoded, row);
    return true;
}

bool PngReader::decodeBits(std::span<std::uint8_t> bits) {
    // Other images have no packed bits to hand over, so the base class handles them.
    if (!header_.bilevel) return RowReader::decodeBits(bits);
    const std::uint8_t* decoded = nextDecoded();
    if (decoded == nullptr) return fail(message_);
    // A PNG's set bit is white and the bits handed out are set for black, so 0xF0 becomes 0x0F.
    // This also flips the unused bits after the last pixel, hence the clearing that follows.
    for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(~decoded[i]);
    clearPadBits(bits);
    return true;
}

}  // namespace

// The reader keeps a reference to `source`, which must outlive it. If start fails, the reader is
// destroyed here and its libpng structs with it.
std::unique_ptr<RowReader> openPng(ByteSource& source, std::string* error) {
    auto reader = std::make_unique<PngReader>(source);
    if (!reader->start(error)) return nullptr;
    return reader;
}

}  // namespace image

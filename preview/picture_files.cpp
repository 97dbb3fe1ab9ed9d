// Pictures of pages as files: PNG (libpng), PBM and PPM. Composed pictures show the planes
// as ink on white paper: cyan takes out red, magenta green, yellow blue, black all three.
#include <png.h>

#include <array>
#include <cstring>

#include "preview/preview.hpp"
#include "preview/staged_file.hpp"

namespace preview {

namespace {

constexpr std::uint8_t kFullIntensity = 255;

// The colour of a dot whose planes are `mask` (bit i = plane i).
std::array<std::uint8_t, 3> inkOnPaper(unsigned mask) {
    const bool black = (mask & (1u << static_cast<int>(Plane::Black))) != 0;
    auto channel = [&](Plane absorber) -> std::uint8_t {
        return (black || (mask & (1u << static_cast<int>(absorber))) != 0) ? 0 : kFullIntensity;
    };
    // The order is red, green, blue. Mask 5 holds yellow (bit 0) and cyan (bit 2), which take out
    // blue and red, so the dot comes out as {0, 255, 0}, green.
    return {channel(Plane::Cyan), channel(Plane::Magenta), channel(Plane::Yellow)};
}

// Also true of a page with no dots at all, so a blank page becomes a 1-bit PNG rather than a
// palette one.
bool onlyBlack(const PagePicture& page) {
    return !page.inked(Plane::Yellow) && !page.inked(Plane::Magenta) && !page.inked(Plane::Cyan);
}

// Row y as one bit a dot: the chosen plane, or any plane.
void bilevelRow(const PagePicture& page, std::optional<Plane> plane, std::uint32_t y,
                std::uint8_t* out) {
    const std::uint32_t bytes = (page.width() + 7) / 8;
    if (plane) {
        std::memcpy(out, page.row(*plane, y), bytes);
        return;
    }
    // The planes are ORed in below and callers reuse one buffer for every row, so without this the
    // dots of earlier rows would show through.
    std::memset(out, 0, bytes);
    for (int p = 0; p < kPlanes; ++p) {
        const std::uint8_t* bits = page.row(static_cast<Plane>(p), y);
        for (std::uint32_t i = 0; i < bytes; ++i) out[i] |= bits[i];
    }
}

// The planes' mask of every dot of row y.
void maskRow(const PagePicture& page, std::uint32_t y, std::vector<std::uint8_t>* masks) {
    // Sets every entry back to 0 as well as sizing the vector; the masks of the previous row would
    // otherwise be ORed into this one.
    masks->assign(page.width(), 0);
    for (int p = 0; p < kPlanes; ++p) {
        const std::uint8_t* bits = page.row(static_cast<Plane>(p), y);
        for (std::uint32_t x = 0; x < page.width(); ++x) {
            // The leftmost dot is the top bit: x = 10 reads byte 1 with 0x80 >> 2 = 0x20.
            if (bits[x >> 3] & (0x80 >> (x & 7))) (*masks)[x] |= std::uint8_t(1u << p);
        }
    }
}

// A 360 by 180 page gives "P6\n360 180\n255\n" for PPM; PBM has no maximum value in its header, so
// that line is left out.
std::vector<std::uint8_t> header(const char* magic, const PagePicture& page, bool maxval) {
    std::string text = std::string(magic) + "\n" + std::to_string(page.width()) + " " +
                       std::to_string(page.height()) + "\n" + (maxval ? "255\n" : "");
    return {text.begin(), text.end()};
}

std::vector<std::uint8_t> encodePbm(const PagePicture& page, std::optional<Plane> plane) {
    std::vector<std::uint8_t> out = header("P4", page, false);
    const std::uint32_t bytes = (page.width() + 7) / 8;
    std::vector<std::uint8_t> row(bytes);
    for (std::uint32_t y = 0; y < page.height(); ++y) {
        bilevelRow(page, plane, y, row.data());
        // Clears the padding after the last dot: at width 10 the mask is 0xFF << 6 cut to 0xC0,
        // keeping two dots. Widths divisible by 8 must skip this, since the shift by 8 would leave
        // a mask of 0 and wipe eight real dots.
        if (page.width() % 8 != 0) row[bytes - 1] &= std::uint8_t(0xFF << (8 - page.width() % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
    return out;
}

std::vector<std::uint8_t> encodePpm(const PagePicture& page, std::optional<Plane> plane) {
    std::vector<std::uint8_t> out = header("P6", page, true);
    // std::size_t{3} comes first so that the product is not computed in 32 bits.
    out.reserve(out.size() + std::size_t{3} * page.width() * page.height());
    std::vector<std::uint8_t> masks;
    for (std::uint32_t y = 0; y < page.height(); ++y) {
        maskRow(page, y, &masks);
        for (std::uint8_t mask : masks) {
            // A single band shows as black on white.
            const unsigned shown = plane ? ((mask >> static_cast<int>(*plane)) & 1u) << 3 : mask;
            // With cyan chosen, mask 6 becomes ((6 >> 2) & 1) << 3 = 8, the bit of black; a dot
            // inked only in other planes becomes 0 and stays white.
            const auto rgb = inkOnPaper(shown);
            out.insert(out.end(), rgb.begin(), rgb.end());
        }
    }
    return out;
}

// The io pointer is the vector that encodePng handed to png_set_write_fn, so the PNG grows in
// memory piece by piece.
void appendToVector(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// Passed instead of null, for which libpng would install its own flush, one that takes the io
// pointer for a FILE.
void flushNothing(png_structp) {}

// Row buffers owned by encodePng, outside the frame that libpng's longjmp returns to, so they are
// still destroyed normally after an error.
struct PngRows {
    std::vector<std::uint8_t> row;
    std::vector<std::uint8_t> masks;
};

// libpng reports errors by longjmp to here: this frame holds nothing to destroy.
bool writePngBody(png_structp png, png_infop info, const PagePicture& page,
                  std::optional<Plane> plane, bool bilevel, const png_color* palette,
                  PngRows& rows) {
    // Returns 0 when first reached and non-zero after a libpng error. The jump target is valid
    // only while this function runs, so the calls that write the picture stay inside it.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, page.width(), page.height(), bilevel ? 1 : 4,
                 bilevel ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Must precede png_write_info, which writes the palette out; the 16 entries cover every 4-bit
    // index.
    if (!bilevel) png_set_PLTE(png, info, palette, 16);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < page.height(); ++y) {
        if (bilevel) {
            bilevelRow(page, plane, y, rows.row.data());
            for (std::uint8_t& byte : rows.row)
                byte = static_cast<std::uint8_t>(~byte);  // 0 is black
        } else {
            maskRow(page, y, &rows.masks);
            // The nibbles are ORed in below, so the previous row has to be cleared first.
            std::fill(rows.row.begin(), rows.row.end(), 0);
            for (std::uint32_t x = 0; x < page.width(); ++x) {
                // The left dot of each pair takes the high nibble: masks 3 and 8 pack into 0x38.
                rows.row[x / 2] |= static_cast<std::uint8_t>(rows.masks[x] << ((x & 1) ? 0 : 4));
            }
        }
        png_write_row(png, rows.row.data());
    }
    png_write_end(png, nullptr);
    return true;
}

// Bilevel pages as 1-bit greyscale, colour ones as a 16-entry palette indexed by the planes'
// mask, 4 bits a dot.
std::vector<std::uint8_t> encodePng(const PagePicture& page, std::optional<Plane> plane) {
    std::vector<std::uint8_t> out;
    const bool bilevel = plane.has_value() || onlyBlack(page);
    std::array<png_color, 16> palette{};
    // Entries 8 to 15 all come out black, because the black bit overrides the other three.
    for (unsigned mask = 0; mask < palette.size(); ++mask) {
        const auto rgb = inkOnPaper(mask);
        palette[mask] = {rgb[0], rgb[1], rgb[2]};
    }
    PngRows rows;
    // Exactly the bytes libpng reads for one row: 5 dots take 1 byte at one bit each, 3 bytes at
    // four.
    rows.row.resize(bilevel ? (page.width() + 7) / 8 : (page.width() + 1) / 2);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (png != nullptr && info != nullptr) {
        png_set_write_fn(png, &out, appendToVector, flushNothing);
        written = writePngBody(png, info, page, plane, bilevel, palette.data(), rows);
    }
    // Runs on every path, including failed creation, as libpng accepts null structures here.
    png_destroy_write_struct(&png, &info);
    // An empty vector is the sign of failure that writePicture tests, so a half-written PNG must
    // not be returned.
    if (!written) out.clear();
    return out;
}

}  // namespace

// The comparison is case-sensitive: "page.PNG" gives no format.
std::optional<PictureFormat> formatOfPath(const std::string& path) {
    if (path.ends_with(".png")) return PictureFormat::Png;
    if (path.ends_with(".pbm")) return PictureFormat::Pbm;
    if (path.ends_with(".ppm")) return PictureFormat::Ppm;
    return std::nullopt;
}

std::vector<std::uint8_t> encodePicture(const PagePicture& page, const PictureOptions& options) {
    switch (options.format) {
        case PictureFormat::Pbm:
            return encodePbm(page, options.plane);
        case PictureFormat::Ppm:
            return encodePpm(page, options.plane);
        default:
            return encodePng(page, options.plane);
    }
}

bool writePicture(const PagePicture& page, const std::string& path, const PictureOptions& options,
                  std::string* error) {
    // Encoding comes before the staged file is created, so a failed encoding touches nothing on
    // disk.
    const std::vector<std::uint8_t> bytes = encodePicture(page, options);
    if (bytes.empty()) {
        *error = path + ": the picture could not be encoded";
        return false;
    }
    // Each step runs only if the one before succeeded, so commit is never reached after a failed
    // write.
    auto file = StagedFile::create(path, error);
    return file && file->write(bytes, error) && file->commit(error);
}

}  // namespace preview

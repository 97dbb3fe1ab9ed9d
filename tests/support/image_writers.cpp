/*
 * Builds image and document files in memory and returns each as a string of bytes. PNG and JPEG go
 * through libpng and libjpeg, whose header settings must be made before the first row is written;
 * PDF objects are assembled as text and handed to the host's file writer, and PBM is packed by
 * hand. Samples are read row by row from the top, so a caller's array must cover the whole image.
 */
#include "tests/support/image_writers.hpp"

#include <png.h>

#include <cstdio>
#include <stdexcept>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "host/print/pdf_file.hpp"

namespace testing_support {

namespace {

void appendPng(png_structp png, png_bytep data, std::size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

}  // namespace

std::string pngFile(const PngDrawing& drawing) {
    std::string out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back to this point with a nonzero value, which is turned
    // into an exception here.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("cannot write the test PNG");
    png_set_write_fn(png, &out, appendPng, nullptr);
    png_set_IHDR(png, info, drawing.width, drawing.height, drawing.bitDepth, drawing.colourType,
                 drawing.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!drawing.palette.empty()) {
        std::vector<png_color> colours;
        // An incomplete last triple is dropped: 7 palette bytes give 2 colours.
        for (std::size_t i = 0; i + 2 < drawing.palette.size(); i += 3) {
            colours.push_back({drawing.palette[i], drawing.palette[i + 1], drawing.palette[i + 2]});
        }
        png_set_PLTE(png, info, colours.data(), static_cast<int>(colours.size()));
    }
    if (!drawing.paletteAlpha.empty()) {
        png_set_tRNS(png, info, drawing.paletteAlpha.data(),
                     static_cast<int>(drawing.paletteAlpha.size()), nullptr);
    }
    if (drawing.dpi > 0) {
        // pHYs counts pixels per metre, and an inch is 0.0254 m: 300 dpi gives 11811.02, rounded
        // to 11811.
        const auto perMetre = static_cast<png_uint_32>(drawing.dpi / 0.0254 + 0.5);
        png_set_pHYs(png, info, perMetre, perMetre, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    const int channels = drawing.colourType == 2   ? 3
                         : drawing.colourType == 4 ? 2
                         : drawing.colourType == 6 ? 4
                                                   : 1;
    const std::size_t perRow = std::size_t{drawing.width} * channels;
    // Rows are padded to whole bytes: 10 one-bit grey pixels need (10 + 7) / 8 = 2.
    const std::size_t rowBytes = (perRow * drawing.bitDepth + 7) / 8;
    std::vector<std::vector<std::uint8_t>> rows(drawing.height,
                                                std::vector<std::uint8_t>(rowBytes));
    for (std::uint32_t y = 0; y < drawing.height; ++y) {
        for (std::size_t i = 0; i < perRow; ++i) {
            const std::uint16_t sample = drawing.samples[y * perRow + i];
            std::vector<std::uint8_t>& row = rows[y];
            if (drawing.bitDepth == 16) {
                // PNG stores 16-bit samples high byte first.
                row[2 * i] = static_cast<std::uint8_t>(sample >> 8);
                row[2 * i + 1] = static_cast<std::uint8_t>(sample);
            } else if (drawing.bitDepth == 8) {
                row[i] = static_cast<std::uint8_t>(sample);
            } else {
                // Samples are packed from the top bit down: at 2 bits each, sample 5 starts at bit
                // 10, so it goes into byte 1 shifted left by 8 - 2 - 2 = 4. A value too big for
                // the bit depth could spill into its left neighbour.
                const std::size_t bit = i * drawing.bitDepth;
                row[bit / 8] |=
                    static_cast<std::uint8_t>(sample << (8 - drawing.bitDepth - bit % 8));
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& row : rows) pointers.push_back(row.data());
    // Given all rows at once, libpng makes the Adam7 passes itself when interlacing is on.
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::string jpegFile(const JpegDrawing& drawing) {
    jpeg_compress_struct encoder{};
    jpeg_error_mgr errors{};
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = drawing.width;
    encoder.image_height = drawing.height;
    encoder.input_components = drawing.components;
    encoder.in_color_space = drawing.components == 1   ? JCS_GRAYSCALE
                             : drawing.components == 3 ? JCS_RGB
                                                       : JCS_CMYK;
    // The defaults depend on the input colour space and reset the quality and scan settings, so
    // this call comes after the former and before the latter.
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, drawing.quality, TRUE);
    if (drawing.progressive) jpeg_simple_progression(&encoder);
    if (drawing.dpi > 0) {
        encoder.density_unit = 1;
        encoder.X_density = encoder.Y_density = static_cast<UINT16>(drawing.dpi);
    }
    jpeg_start_compress(&encoder, TRUE);
    const std::size_t stride = std::size_t{drawing.width} * drawing.components;
    while (encoder.next_scanline < encoder.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&drawing.samples[encoder.next_scanline * stride]);
        jpeg_write_scanlines(&encoder, &row, 1);
    }
    jpeg_finish_compress(&encoder);
    // The size is final only once compression has finished, and the copy must be taken before the
    // library's buffer is freed.
    std::string out(reinterpret_cast<char*>(buffer), size);
    jpeg_destroy_compress(&encoder);
    std::free(buffer);
    return out;
}

std::string pdfFile(double width, double height, const std::vector<std::string>& contents) {
    std::vector<std::string> objects;
    const int pages = static_cast<int>(contents.size());
    std::string kids;
    // References count objects from 1 in list order: page i is 3 + 2i and its contents 4 + 2i, so
    // the second page is objects 5 and 6.
    for (int i = 0; i < pages; ++i) kids += std::to_string(3 + 2 * i) + " 0 R ";
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) +
                      " >>");
    char box[96];
    std::snprintf(box, sizeof box, "[0 0 %g %g]", width, height);
    for (int i = 0; i < pages; ++i) {
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox " + std::string(box) +
                          " /Contents " + std::to_string(4 + 2 * i) + " 0 R >>");
        // Length covers the contents alone, not the newline before endstream.
        objects.push_back("<< /Length " + std::to_string(contents[i].size()) + " >>\nstream\n" +
                          contents[i] + "\nendstream");
    }
    return host::pdfFile(objects);
}

std::string pbmFile(std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint8_t>& inked) {
    std::string out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    const std::uint32_t rowBytes = (width + 7) / 8;
    for (std::uint32_t y = 0; y < height; ++y) {
        std::string row(rowBytes, '\0');
        for (std::uint32_t x = 0; x < width; ++x) {
            // A set bit is black in P4; dot 10 of a row sets 0x80 >> 2 = 0x20 in byte 1.
            if (inked[std::size_t{y} * width + x])
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        }
        out += row;
    }
    return out;
}

}  // namespace testing_support

// Fuzz target for the picture readers (PNG, JPEG, Netpbm, PDF), as the print job uses them:
// sniffed from the first bytes, every picture read row by row, resized and halftoned. The
// last byte picks the options: bits 0-1 the dither method, bit 2 four colours, bits 3-4 the
// size to resize to. A fault is one line; a reader that fails stays failed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/image/byte_source.hpp"
#include "host/image/colour_separation.hpp"
#include "host/image/image_format.hpp"
#include "host/image/jpeg_reader.hpp"
#include "host/image/netpbm_reader.hpp"
#include "host/image/pdf_document.hpp"
#include "host/image/png_reader.hpp"
#include "host/image/resampler.hpp"

namespace {

// Pictures larger than this are only opened: decoding them is slow by design, not wrong.
constexpr std::uint64_t kMostPixelsRead = 1u << 22;

void checkOneLine(const std::string& error) {
    if (error.empty() || error.find('\n') != std::string::npos) std::abort();
}

void readThrough(image::RowReader& reader, std::uint8_t options) {
    const image::ImageHeader& header = reader.header();
    if (std::uint64_t{header.width} * header.height > kMostPixelsRead) return;
    const std::uint32_t sizes[] = {header.width, 1, header.width / 3 + 1, header.width * 2};
    const std::uint32_t width = std::min<std::uint32_t>(sizes[(options >> 3) & 3], 4096);
    const std::uint32_t height =
        std::min<std::uint32_t>(header.height * width / header.width + 1, 4096);
    auto resized = image::resample(reader, width, height);
    const image::DitherMethod methods[] = {
        image::DitherMethod::floydSteinberg, image::DitherMethod::ordered,
        image::DitherMethod::threshold, image::DitherMethod::floydSteinberg};
    image::Halftoner halftoner({methods[options & 3], 1.0, (options & 4) != 0}, width);
    std::vector<std::uint8_t> row(resized->header().rowBytes()), colours(width);
    for (std::uint32_t y = 0; y < height; ++y) {
        if (!resized->readRow(row)) {
            checkOneLine(resized->error());
            if (resized->readRow(row)) std::abort();
            return;
        }
        halftoner.row(row, resized->header().kind, colours);
        for (std::uint8_t colour : colours) {
            if (colour > 15) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[size - 1];
    auto source =
        image::ByteSource::fromBytes(std::string(reinterpret_cast<const char*>(data), size - 1));
    std::string error;
    const image::ImageFormat format = image::sniffFormat(source->peek(image::kSniffBytes));
    std::unique_ptr<image::RowReader> reader;
    switch (format) {
        case image::ImageFormat::png:
            reader = image::openPng(*source, &error);
            break;
        case image::ImageFormat::jpeg:
            reader = image::openJpeg(*source, &error);
            break;
        case image::ImageFormat::netpbm:
            for (int images = 0; images < 16; ++images) {
                reader = image::openNetpbm(*source, &error);
                if (!reader) break;
                readThrough(*reader, options);
                if (!reader->skipRemainingRows()) return 0;
                if (!image::nextNetpbmFollows(*source, &error)) break;
            }
            if (!error.empty()) checkOneLine(error);
            return 0;
        case image::ImageFormat::pdf: {
            auto pdf = image::PdfDocument::open(*source, &error);
            if (!pdf) {
                checkOneLine(error);
                return 0;
            }
            const image::PdfPageSize page = pdf->pageSize(0, &error);
            if (!error.empty()) return 0;
            // A tenth of the page's points, so that a page stays quick to render.
            const auto width = static_cast<std::uint32_t>(page.width / 10) + 1;
            const auto height = static_cast<std::uint32_t>(page.height / 10) + 1;
            auto rows =
                pdf->renderPage(0, 7.2, 7.2, width, height,
                                options & 4 ? image::PixelKind::rgb : image::PixelKind::grey, 5);
            readThrough(*rows, options);
            return 0;
        }
        case image::ImageFormat::unknown:
            return 0;
    }
    if (!reader) {
        checkOneLine(error);
        return 0;
    }
    readThrough(*reader, options);
    return 0;
}

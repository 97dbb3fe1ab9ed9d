// Small picture files for tests, written with the same libraries the readers use: PNG in
// every colour type and depth, JPEG in grey, RGB and Adobe CMYK, and minimal PDFs whose
// pages are drawn with a few PDF operators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct PngDrawing {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int colourType = 0;  // PNG_COLOR_TYPE_*: 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int bitDepth = 8;
    bool interlaced = false;
    // Samples row after row, as stored (palette indices for colour type 3), each sample one
    // entry whatever the depth; packed on writing.
    std::vector<std::uint16_t> samples;
    std::vector<std::uint8_t> palette;       // RGB triples
    std::vector<std::uint8_t> paletteAlpha;  // tRNS of a palette image
    double dpi = 0;                          // pHYs when not 0
};
std::string pngFile(const PngDrawing& drawing);

struct JpegDrawing {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int components = 1;  // 1 grey, 3 RGB, 4 CMYK (written inverted, with the Adobe marker)
    std::vector<std::uint8_t> samples;
    int quality = 95;
    int dpi = 0;  // JFIF density when not 0
    bool progressive = false;
};
std::string jpegFile(const JpegDrawing& drawing);

// A PDF of pages `width` x `height` points, page i drawn by contents[i] (PDF operators).
std::string pdfFile(double width, double height, const std::vector<std::string>& contents);

// A bilevel picture as a raw PBM (P4).
std::string pbmFile(std::uint32_t width, std::uint32_t height,
                    const std::vector<std::uint8_t>& inked);  // one entry a pixel, 1 = black

}  // namespace testing_support

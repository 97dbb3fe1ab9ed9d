// PNG: every colour type and depth comes out as 8-bit grey or RGB with alpha composed over
// white, interlaced or not; density from pHYs; damaged and oversized files are refused.
#include <gtest/gtest.h>

#include <zlib.h>

#include "host/image/png_reader.hpp"
#include "tests/host/image/read_rows.hpp"
#include "tests/support/image_writers.hpp"

namespace {

using image::PixelKind;
using image_tests::openBytes;
using image_tests::readAllRows;
using testing_support::PngDrawing;
using testing_support::pngFile;

PngDrawing drawing(std::uint32_t width, std::uint32_t height, int colourType, int depth,
                   std::vector<std::uint16_t> samples) {
    PngDrawing made;
    made.width = width;
    made.height = height;
    made.colourType = colourType;
    made.bitDepth = depth;
    made.samples = std::move(samples);
    return made;
}

PngDrawing withPalette(PngDrawing made, std::vector<std::uint8_t> palette,
                       std::vector<std::uint8_t> alpha) {
    made.palette = std::move(palette);
    made.paletteAlpha = std::move(alpha);
    return made;
}

TEST(PngReader, EveryColourTypeAndDepth) {
    const struct {
        const char* what;
        PngDrawing drawing;
        PixelKind kind;
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {"grey 1-bit", drawing(3, 1, 0, 1, {0, 1, 0}), PixelKind::grey, {0, 255, 0}},
        {"grey 2-bit", drawing(4, 1, 0, 2, {0, 1, 2, 3}), PixelKind::grey, {0, 85, 170, 255}},
        {"grey 4-bit", drawing(2, 1, 0, 4, {0, 15}), PixelKind::grey, {0, 255}},
        {"grey 16-bit", drawing(2, 1, 0, 16, {0x8000, 0xFFFF}), PixelKind::grey, {128, 255}},
        {"RGB 16-bit", drawing(1, 1, 2, 16, {0xFFFF, 0, 0x0101}), PixelKind::rgb, {255, 0, 1}},
        {"grey and alpha", drawing(2, 1, 4, 8, {0, 255, 0, 0}), PixelKind::grey, {0, 255}},
        {"RGBA half transparent",
         drawing(1, 1, 6, 8, {0, 0, 0, 128}),
         PixelKind::rgb,
         {127, 127, 127}},
        {"palette with tRNS",
         withPalette(drawing(3, 1, 3, 2, {0, 1, 2}), {255, 0, 0, 0, 0, 255, 9, 9, 9},
                     {255, 255, 0}),
         PixelKind::rgb,
         {255, 0, 0, 0, 0, 255, 255, 255, 255}},
    };
    for (const auto& c : cases) {
        auto opened = openBytes(image::openPng, pngFile(c.drawing));
        ASSERT_TRUE(opened.reader) << c.what << ": " << opened.error;
        EXPECT_EQ(opened.reader->header().kind, c.kind) << c.what;
        EXPECT_EQ(readAllRows(*opened.reader), c.pixels) << c.what;
        EXPECT_EQ(opened.reader->error(), "") << c.what;
    }
}

TEST(PngReader, InterlacedGivesTheSameRowsAsSequential) {
    PngDrawing picture = drawing(13, 11, 2, 8, {});
    for (std::uint32_t i = 0; i < 13 * 11 * 3; ++i) picture.samples.push_back((i * 37) % 256);
    auto plain = openBytes(image::openPng, pngFile(picture));
    picture.interlaced = true;
    auto interlaced = openBytes(image::openPng, pngFile(picture));
    ASSERT_TRUE(plain.reader && interlaced.reader) << plain.error << interlaced.error;
    const auto expected = readAllRows(*plain.reader);
    EXPECT_EQ(expected.size(), 13u * 11 * 3);
    EXPECT_EQ(readAllRows(*interlaced.reader), expected);
}

TEST(PngReader, DensityFromPhys) {
    PngDrawing picture = drawing(1, 1, 0, 8, {0});
    picture.dpi = 300;
    auto opened = openBytes(image::openPng, pngFile(picture));
    ASSERT_TRUE(opened.reader);
    EXPECT_NEAR(opened.reader->header().dpiX, 300, 0.01);
    EXPECT_NEAR(opened.reader->header().dpiY, 300, 0.01);
    picture.dpi = 0;
    EXPECT_EQ(openBytes(image::openPng, pngFile(picture)).reader->header().dpiX, 0);
}

TEST(PngReader, DamagedAndOversizedFilesAreRefused) {
    const std::string good = pngFile(drawing(64, 64, 0, 8, std::vector<std::uint16_t>(64 * 64, 7)));

    // Cut inside the image data: the header reads, the rows fail.
    auto cut = openBytes(image::openPng, good.substr(0, good.size() - 30));
    ASSERT_TRUE(cut.reader) << cut.error;
    readAllRows(*cut.reader);
    EXPECT_EQ(cut.reader->error(), "the PNG file is cut short");

    // Cut inside the header.
    EXPECT_FALSE(openBytes(image::openPng, good.substr(0, 20)).reader);
    EXPECT_EQ(openBytes(image::openPng, good.substr(0, 20)).error, "the PNG file is cut short");

    // A flipped bit in IHDR fails its CRC.
    std::string flipped = good;
    flipped[20] ^= 0x01;
    const auto bad = openBytes(image::openPng, flipped);
    EXPECT_FALSE(bad.reader);
    EXPECT_EQ(bad.error.rfind("corrupt PNG: ", 0), 0u) << bad.error;

    // IHDR claiming 70000 pixels a side (with a correct CRC): refused before any row.
    const auto oversized = openBytes(
        image::openPng, pngFile(drawing(70000, 1, 0, 1, std::vector<std::uint16_t>(70000, 0))));
    EXPECT_FALSE(oversized.reader);
    EXPECT_EQ(oversized.error.rfind("the image is 70000 x 1 pixels, larger than the limit", 0), 0u)
        << oversized.error;
}

// A PNG whose IHDR says `width` x `height`, interlaced, over the data of a small grey
// picture: enough to open (the size is checked then), not to decode.
std::string interlacedHeader(std::uint32_t width, std::uint32_t height) {
    std::string png = pngFile(drawing(8, 8, 0, 8, std::vector<std::uint16_t>(64, 7)));
    auto putWord = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) png[at + i] = char(value >> (24 - 8 * i));
    };
    putWord(16, width);
    putWord(20, height);
    png[28] = 1;  // Adam7
    const auto* ihdr = reinterpret_cast<const Bytef*>(png.data() + 12);
    putWord(29, static_cast<std::uint32_t>(::crc32(0, ihdr, 17)));
    return png;
}

// An interlaced PNG is held whole once decoded: 16384 x 16384 grey bytes are the 256 MiB
// it may hold, a row more is refused before any is decoded.
TEST(PngReader, AnInterlacedPngIsHeldWholeUpTo256MiB) {
    EXPECT_TRUE(openBytes(image::openPng, interlacedHeader(16384, 16384)).reader);
    const auto over = openBytes(image::openPng, interlacedHeader(16384, 16385));
    EXPECT_FALSE(over.reader);
    EXPECT_EQ(over.error,
              "the interlaced PNG needs 268451840 bytes decoded whole, more than the limit of "
              "268435456");
}

}  // namespace

// JPEG: grey, RGB and Adobe CMYK decode close to what was encoded (the format is lossy);
// density from JFIF; a file cut short is a fault, not a picture with a grey bottom.
#include <gtest/gtest.h>

#include <cstdlib>

#include "host/image/jpeg_reader.hpp"
#include "tests/host/image/read_rows.hpp"
#include "tests/support/image_writers.hpp"

namespace {

using namespace std::string_literals;
using image::PixelKind;
using image_tests::openBytes;
using image_tests::readAllRows;
using testing_support::JpegDrawing;
using testing_support::jpegFile;

// The largest difference between two equally long runs of samples.
int largestDifference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int largest = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    }
    return largest;
}

JpegDrawing flat(int components, std::vector<std::uint8_t> pixel) {
    JpegDrawing drawing;
    drawing.width = drawing.height = 16;
    drawing.components = components;
    for (int i = 0; i < 16 * 16; ++i)
        drawing.samples.insert(drawing.samples.end(), pixel.begin(), pixel.end());
    return drawing;
}

TEST(JpegReader, GreyRgbAndAdobeCmyk) {
    const struct {
        const char* what;
        JpegDrawing drawing;
        PixelKind kind;
        std::vector<std::uint8_t> pixel;  // expected, within a few levels
    } cases[] = {
        {"grey", flat(1, {100}), PixelKind::grey, {100}},
        {"RGB", flat(3, {200, 30, 90}), PixelKind::rgb, {200, 30, 90}},
        // Adobe CMYK is stored inverted: 255 - ink. Full cyan, no other ink: (0, 255, 255).
        {"CMYK cyan", flat(4, {0, 255, 255, 255}), PixelKind::rgb, {0, 255, 255}},
        // Half black, no colour: a mid grey.
        {"CMYK half black", flat(4, {255, 255, 255, 127}), PixelKind::rgb, {127, 127, 127}},
    };
    for (const auto& c : cases) {
        auto opened = openBytes(image::openJpeg, jpegFile(c.drawing));
        ASSERT_TRUE(opened.reader) << c.what << ": " << opened.error;
        EXPECT_EQ(opened.reader->header().kind, c.kind) << c.what;
        std::vector<std::uint8_t> expected;
        for (int i = 0; i < 16 * 16; ++i)
            expected.insert(expected.end(), c.pixel.begin(), c.pixel.end());
        EXPECT_LE(largestDifference(readAllRows(*opened.reader), expected), 3) << c.what;
        EXPECT_EQ(opened.reader->error(), "") << c.what;
    }
}

TEST(JpegReader, ProgressiveAndDensity) {
    JpegDrawing drawing = flat(3, {10, 20, 30});
    drawing.progressive = true;
    drawing.dpi = 150;
    auto opened = openBytes(image::openJpeg, jpegFile(drawing));
    ASSERT_TRUE(opened.reader) << opened.error;
    EXPECT_EQ(opened.reader->header().dpiX, 150);
    EXPECT_EQ(opened.reader->header().dpiY, 150);
    EXPECT_EQ(readAllRows(*opened.reader).size(), 16u * 16 * 3);
}

TEST(JpegReader, CutShortAndCorruptFilesAreFaults) {
    JpegDrawing drawing;
    drawing.width = drawing.height = 64;
    drawing.components = 3;
    for (int i = 0; i < 64 * 64 * 3; ++i)
        drawing.samples.push_back(static_cast<std::uint8_t>(i * 7));
    const std::string good = jpegFile(drawing);

    auto cut = openBytes(image::openJpeg, good.substr(0, good.size() / 2));
    ASSERT_TRUE(cut.reader) << cut.error;
    readAllRows(*cut.reader);
    EXPECT_EQ(cut.reader->error(), "the JPEG file is cut short");

    const auto header = openBytes(image::openJpeg, good.substr(0, 40));
    EXPECT_FALSE(header.reader);
    EXPECT_EQ(header.error, "the JPEG file is cut short");

    // A marker in the middle of the entropy-coded data.
    std::string damaged = good;
    damaged[good.size() / 2] = '\xFF';
    damaged[good.size() / 2 + 1] = '\xC4';
    auto marker = openBytes(image::openJpeg, damaged);
    ASSERT_TRUE(marker.reader) << marker.error;
    readAllRows(*marker.reader);
    EXPECT_EQ(marker.reader->error(), "corrupt JPEG data: premature end of data segment");

    const auto notJpeg = openBytes(image::openJpeg, "\xFF\xD8\xFF\xD9"s);
    EXPECT_FALSE(notJpeg.reader);
    EXPECT_EQ(notJpeg.error.rfind("corrupt JPEG: ", 0), 0u) << notJpeg.error;
}

// A small progressive grey JPEG whose frame header (SOF2) says `width` x `height`.
std::string progressiveHeader(std::uint16_t width, std::uint16_t height) {
    JpegDrawing drawing = flat(1, {100});
    drawing.progressive = true;
    std::string jpeg = jpegFile(drawing);
    const std::size_t frame = jpeg.find("\xFF\xC2"s);
    EXPECT_NE(frame, std::string::npos);
    jpeg[frame + 5] = char(height >> 8), jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8), jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

// A progressive JPEG is decoded whole, 128 bytes of coefficients an 8 x 8 block: 16384 x
// 8184 pixels (1023 rows of blocks) stay within 256 MiB and go on to read the data (cut
// short here), a row of blocks more is refused before any of it is read.
TEST(JpegReader, AProgressiveJpegIsDecodedWholeWithin256MiB) {
    const auto within = openBytes(image::openJpeg, progressiveHeader(16384, 8184));
    EXPECT_EQ(within.error, "corrupt JPEG data: premature end of data segment");
    const auto over = openBytes(image::openJpeg, progressiveHeader(16384, 8185));
    EXPECT_FALSE(over.reader);
    EXPECT_EQ(over.error, "the JPEG needs more than 268435456 bytes to decode");
}

}  // namespace

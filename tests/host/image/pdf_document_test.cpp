// PDF: pages render at the printer's own horizontal and vertical resolution, slice by
// slice with the same rows as in one piece; size, rotation and page count; documents that
// cannot be printed are refused.
#include <gtest/gtest.h>

#include "host/image/pdf_document.hpp"
#include "tests/host/image/read_rows.hpp"
#include "tests/support/image_writers.hpp"

namespace {

using image::PdfDocument;
using image::PixelKind;
using image_tests::readAllRows;
using testing_support::pdfFile;

std::unique_ptr<PdfDocument> openPdf(image::ByteSource& source, std::string* error) {
    return PdfDocument::open(source, error);
}

// One-inch page with a black square from (0.25 in, 0.25 in) to (0.5 in, 0.75 in), measured
// from the top-left corner (PDF measures from the bottom).
const char* kSquare = "0 0 0 rg 18 18 18 36 re f";

TEST(PdfDocument, RendersAtNonSquareResolutionInSlices) {
    auto source = image::ByteSource::fromBytes(pdfFile(72, 72, {kSquare}));
    std::string error;
    auto pdf = openPdf(*source, &error);
    ASSERT_TRUE(pdf) << error;
    ASSERT_EQ(pdf->pageCount(), 1);
    const image::PdfPageSize size = pdf->pageSize(0, &error);
    EXPECT_EQ(error, "");
    EXPECT_DOUBLE_EQ(size.width, 72);
    EXPECT_DOUBLE_EQ(size.height, 72);

    // 120 x 72 dpi, as a 9-pin printer's dots.
    auto whole = pdf->renderPage(0, 120, 72, 120, 72, PixelKind::grey, 72);
    const auto pixels = readAllRows(*whole);
    ASSERT_EQ(pixels.size(), 120u * 72) << whole->error();
    auto at = [&](int x, int y) { return pixels[std::size_t(y) * 120 + x]; };
    EXPECT_EQ(at(45, 36), 0) << "inside the square";
    EXPECT_EQ(at(30, 36), 0) << "its left edge is x = 30 at 120 dpi";
    EXPECT_EQ(at(29, 36), 255);
    EXPECT_EQ(at(59, 36), 0);
    EXPECT_EQ(at(60, 36), 255);
    EXPECT_EQ(at(45, 18), 0) << "its top edge is y = 18 at 72 dpi";
    EXPECT_EQ(at(45, 17), 255);
    EXPECT_EQ(at(45, 53), 0);
    EXPECT_EQ(at(45, 54), 255);

    auto sliced = pdf->renderPage(0, 120, 72, 120, 72, PixelKind::grey, 7);
    EXPECT_EQ(readAllRows(*sliced), pixels);

    auto colour = pdf->renderPage(0, 120, 72, 120, 72, PixelKind::rgb, 24);
    const auto rgb = readAllRows(*colour);
    ASSERT_EQ(rgb.size(), 120u * 72 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        ASSERT_EQ(rgb[3 * i], pixels[i]) << i;
    }
}

// A dot prints or it does not, so shapes and lines come out in pure black and white, edges
// that fall inside a pixel included (no grey fringe for the dither to scatter into stray
// dots), and a hairline stays a solid line. What is really grey, a grey fill and a picture,
// keeps its level.
TEST(PdfDocument, LineArtIsCrispAndGreysStayGrey) {
    const std::string picture = "q 20 0 0 20 5 5 cm BI /W 2 /H 1 /CS /G /BPC 8 ID \x40\xc0 EI Q";
    auto source = image::ByteSource::fromBytes(
        pdfFile(72, 72,
                {"0 0 0 rg 10.3 50.3 20.2 12.2 re f 0 0 0 RG 0.2 w 40 70 m 70 42 l S "
                 "0.5 g 40 5 20 20 re f " +
                 picture}));
    std::string error;
    auto pdf = openPdf(*source, &error);
    ASSERT_TRUE(pdf) << error;
    auto rows = pdf->renderPage(0, 180, 180, 180, 180, PixelKind::grey, 180);
    const auto pixels = readAllRows(*rows);
    ASSERT_EQ(pixels.size(), 180u * 180) << rows->error();
    auto at = [&](int x, int y) { return int(pixels[std::size_t(y) * 180 + x]); };
    int lineDots = 0;
    for (int y = 0; y < 180; ++y) {
        for (int x = 0; x < 180; ++x) {
            const bool greyFill = x >= 99 && x < 151 && y >= 117 && y < 168;
            const bool image = x >= 12 && x < 63 && y >= 117 && y < 168;
            if (greyFill || image) continue;
            ASSERT_TRUE(at(x, y) == 0 || at(x, y) == 255) << x << ", " << y << ": " << at(x, y);
            if (x >= 95 && y < 100 && at(x, y) == 0) ++lineDots;
        }
    }
    EXPECT_GE(lineDots, 70) << "the hairline runs about 75 pixels across";
    EXPECT_EQ(at(24, 40), 255) << "the square's edges round to whole pixels";
    EXPECT_EQ(at(27, 40), 0);
    EXPECT_NEAR(at(125, 140), 128, 1) << "the grey fill";
    EXPECT_EQ(at(25, 140), 0x40) << "the picture's left pixel";
    EXPECT_EQ(at(50, 140), 0xc0) << "its right pixel";
}

TEST(PdfDocument, ColourLandsInItsChannels) {
    auto source = image::ByteSource::fromBytes(pdfFile(72, 72, {"1 0 0 rg 0 0 72 72 re f"}));
    std::string error;
    auto pdf = openPdf(*source, &error);
    ASSERT_TRUE(pdf) << error;
    auto rows = pdf->renderPage(0, 10, 10, 10, 10, PixelKind::rgb, 4);
    const auto rgb = readAllRows(*rows);
    ASSERT_EQ(rgb.size(), 300u);
    EXPECT_EQ(rgb[150], 255);
    EXPECT_EQ(rgb[151], 0);
    EXPECT_EQ(rgb[152], 0);
}

TEST(PdfDocument, PagesRotationAndRefusedDocuments) {
    std::string rotated = pdfFile(100, 50, {"", ""});
    const std::size_t page = rotated.find("/MediaBox");
    rotated.replace(page, 9, "/Rotate 90 /MediaBox");
    // The inserted bytes move every later object: poppler rebuilds the cross-reference.
    auto source = image::ByteSource::fromBytes(rotated);
    std::string error;
    auto pdf = openPdf(*source, &error);
    ASSERT_TRUE(pdf) << error;
    EXPECT_EQ(pdf->pageCount(), 2);
    const auto turned = pdf->pageSize(0, &error);
    EXPECT_DOUBLE_EQ(turned.width, 50);
    EXPECT_DOUBLE_EQ(turned.height, 100);
    EXPECT_DOUBLE_EQ(pdf->pageSize(1, &error).width, 100);

    const struct {
        const char* what;
        std::string file;
        std::string error;
    } refused[] = {
        {"garbage", "%PDF-1.4\nnothing here at all", "corrupt PDF"},
        {"no pages", pdfFile(72, 72, {}), "the PDF has no pages"},
    };
    for (const auto& r : refused) {
        auto bytes = image::ByteSource::fromBytes(r.file);
        EXPECT_FALSE(openPdf(*bytes, &error)) << r.what;
        EXPECT_EQ(error.rfind(r.error, 0), 0u) << r.what << ": " << error;
    }

    auto huge = image::ByteSource::fromBytes(pdfFile(20000, 72, {""}));
    auto big = openPdf(*huge, &error);
    ASSERT_TRUE(big) << error;
    big->pageSize(0, &error);
    EXPECT_EQ(error, "page 1 is 20000 x 72 points, outside 1 to 14400 a side");
}

TEST(PdfDocument, LockedDocumentIsRefused) {
    std::string error;
    auto source = image::ByteSource::open(
        std::string(PINPRINT_SOURCE_DIR) + "/tests/inputs/image_file/locked-with-password.pdf",
        &error);
    ASSERT_TRUE(source) << error;
    EXPECT_FALSE(openPdf(*source, &error));
    EXPECT_EQ(error, "the PDF is locked with a password");
}

}  // namespace

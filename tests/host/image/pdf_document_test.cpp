// PDF: pages render at the printer's own horizontal and vertical resolution, slice by
// slice with the same rows as in one piece; size, rotation and page count; documents that
// cannot be printed are refused.
#include <gtest/gtest.h>

#include "host/image/pdf_document.hpp"
#include "host/print/pdf_file.hpp"
#include "tests/host/image/read_rows.hpp"
#include "tests/support/image_writers.hpp"

namespace {

using image::PdfDocument;
using image::PdfText;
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

// A one-page PDF, `width` x `height` points, whose content may use the font F1 (Helvetica)
// and the graphics state H (ink at half opacity).
std::string pdfWithResources(double width, double height, const std::string& content) {
    return host::pdfFile(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
             std::to_string(height) +
             "] /Resources << /Font << /F1 5 0 R >> /ExtGState << /H 6 0 R >> >> "
             "/Contents 4 0 R >>",
         "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
         "<< /Type /ExtGState /ca 0.5 /CA 0.5 >>"});
}

// Ink that covers a pixel in part (a translucent fill) is put over white paper, in grey and
// in colour alike, and the page around it stays white; the fill's edges fall between whole
// groups of eight pixels and in the row's last few.
TEST(PdfDocument, TranslucentInkLiesOverWhitePaper) {
    auto source = image::ByteSource::fromBytes(
        pdfWithResources(61, 20, "0 0 0 rg 0 10 61 10 re f /H gs 1 0 0 rg 3 0 58 10 re f"));
    std::string error;
    auto pdf = openPdf(*source, &error);
    ASSERT_TRUE(pdf) << error;
    auto greyRows = pdf->renderPage(0, 72, 72, 61, 20, PixelKind::grey, 20);
    const auto grey = readAllRows(*greyRows);
    ASSERT_EQ(grey.size(), 61u * 20) << greyRows->error();
    auto rgbRows = pdf->renderPage(0, 72, 72, 61, 20, PixelKind::rgb, 20);
    const auto rgb = readAllRows(*rgbRows);
    ASSERT_EQ(rgb.size(), 61u * 20 * 3) << rgbRows->error();
    for (int x : {0, 2}) {
        EXPECT_EQ(grey[15 * 61 + x], 255) << x;
        EXPECT_EQ(rgb[3 * (15 * 61 + x) + 1], 255) << x;
    }
    for (int x : {3, 7, 8, 40, 60}) {
        EXPECT_EQ(grey[5 * 61 + x], 0) << "solid black above, " << x;
        const std::size_t at = 15 * 61 + x;
        EXPECT_NEAR(grey[at], 255 - 0.5 * (255 - 76), 2) << "half-strong red in grey, " << x;
        EXPECT_EQ(rgb[3 * at], 255) << x;
        EXPECT_NEAR(rgb[3 * at + 1], 128, 1) << x;
        EXPECT_NEAR(rgb[3 * at + 2], 128, 1) << x;
    }
}

// The renderer may leave a page's text out (the printer then writes it in its own fonts)
// and still draws its line art.
TEST(PdfDocument, TextCanBeLeftOut) {
    auto source = image::ByteSource::fromBytes(pdfWithResources(
        144, 72, "BT /F1 24 Tf 10 40 Td (HHHH) Tj ET 0 0 0 RG 2 w 10 20 m 130 20 l S"));
    std::string error;
    auto pdf = openPdf(*source, &error);
    ASSERT_TRUE(pdf) << error;
    auto inked = [](const std::vector<std::uint8_t>& pixels, int top, int bottom) {
        int dots = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < 144; ++x) dots += pixels[std::size_t(y) * 144 + x] < 128;
        }
        return dots;
    };
    for (const PdfText text : {image::PdfText::drawn, image::PdfText::leftOut}) {
        auto rows = pdf->renderPage(0, 72, 72, 144, 72, PixelKind::grey, 72, text);
        const auto pixels = readAllRows(*rows);
        ASSERT_EQ(pixels.size(), 144u * 72) << rows->error();
        const int textDots = inked(pixels, 10, 33);
        if (text == image::PdfText::drawn) {
            EXPECT_GT(textDots, 200) << "four capital Hs in 24 points";
        } else {
            EXPECT_EQ(textDots, 0);
        }
        EXPECT_GE(inked(pixels, 50, 54), 120) << "the rule, 120 points long";
    }
}

// Pages of one document may be read in turns, slice by slice: each reader keeps its own
// page's rows although the document renders every page with one device.
TEST(PdfDocument, PagesReadInTurnsKeepTheirRows) {
    auto source = image::ByteSource::fromBytes(
        pdfFile(72, 72, {kSquare, "0 0 0 rg 40 0 32 72 re f", "0 0 0 rg 0 60 72 12 re f"}));
    std::string error;
    auto pdf = openPdf(*source, &error);
    ASSERT_TRUE(pdf) << error;
    std::vector<std::vector<std::uint8_t>> alone;
    for (int page = 0; page < 3; ++page) {
        auto rows = pdf->renderPage(page, 72, 72, 72, 72, PixelKind::grey, 72);
        alone.push_back(readAllRows(*rows));
        ASSERT_EQ(alone.back().size(), 72u * 72) << rows->error();
    }
    ASSERT_NE(alone[0], alone[1]);
    std::vector<std::unique_ptr<image::RowReader>> readers;
    std::vector<std::vector<std::uint8_t>> inTurns(3);
    for (int page = 0; page < 3; ++page) {
        readers.push_back(pdf->renderPage(page, 72, 72, 72, 72, PixelKind::grey, 10));
    }
    std::vector<std::uint8_t> row(72);
    for (int y = 0; y < 72; ++y) {
        for (int page = 0; page < 3; ++page) {
            ASSERT_TRUE(readers[page]->readRow(row)) << readers[page]->error();
            inTurns[page].insert(inTurns[page].end(), row.begin(), row.end());
        }
    }
    EXPECT_EQ(inTurns, alone);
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

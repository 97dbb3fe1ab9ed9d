// Input files as a print job sees them: the format from the first bytes whatever the name,
// the pictures in order, and every fault as one line naming the file and picture.
#include <gtest/gtest.h>

#include "host/image/image_format.hpp"
#include "host/image/input_file.hpp"
#include "tests/host/image/read_rows.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/image_writers.hpp"

namespace {

using namespace std::string_literals;
using image::ImageFormat;
using image::InputFile;
using image::PageRanges;
using testing_support::scratchDirectory;
using testing_support::writeFile;

// A Netpbm magic counts only when whitespace or '#' follows the digit, so "P4x" is unknown, and
// "P7" is unknown even with a newline after it. PNG needs its whole eight-byte signature: the
// first six bytes alone are not enough.
TEST(ImageFormat, SniffedFromTheFirstBytes) {
    const struct {
        std::string head;
        ImageFormat format;
    } cases[] = {
        {"\x89PNG\r\n\x1A\n"s, ImageFormat::png},
        {"\xFF\xD8\xFF\xE0", ImageFormat::jpeg},
        {"%PDF-1.7", ImageFormat::pdf},
        {"P4\n1 1\n", ImageFormat::netpbm},
        {"P1#c", ImageFormat::netpbm},
        {"P7\nWIDTH", ImageFormat::unknown},
        {"P4x", ImageFormat::unknown},
        {"\x89PNG\r\n", ImageFormat::unknown},
        {"GIF89a", ImageFormat::unknown},
        {"", ImageFormat::unknown},
    };
    for (const auto& c : cases) {
        // The length goes along with the pointer, so the sniffer has to work within short heads
        // and accept a span of no bytes.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(c.head.data());
        EXPECT_EQ(image::sniffFormat({bytes, c.head.size()}), c.format) << c.head;
    }
}

// Keeps the error beside the file, so that a failed ASSERT_TRUE on the file can print the reason.
struct Opened {
    std::unique_ptr<InputFile> file;
    std::string error;
};

// With the default, empty `pages` every page of a PDF is selected; Netpbm input is opened the same
// way.
Opened openFile(const std::string& path, const PageRanges& pages = {}) {
    Opened opened;
    opened.file = InputFile::open(path, pages, &opened.error);
    return opened;
}

TEST(InputFile, PicturesInOrderWhateverTheName) {
    // The literal needs its `s` suffix: the first raster holds a zero byte, at which a plain C
    // string would end.
    const std::string dir = scratchDirectory("input-file-order");
    // A PBM named .png: three images, the second read only in part.
    writeFile(dir + "/three.png", "P4 8 2\n\xFF\x00P4 8 1\n\x0FP1 2 1 1 0\n"s);
    Opened pbm = openFile(dir + "/three.png");
    ASSERT_TRUE(pbm.file) << pbm.error;
    EXPECT_EQ(pbm.file->format(), ImageFormat::netpbm);
    // Netpbm has no count of its images up front, so the number stays unknown until the file has
    // been read through.
    EXPECT_EQ(pbm.file->pictureCount(), std::nullopt);
    image::Picture picture;
    std::string error;
    std::vector<std::uint32_t> heights;
    while (pbm.file->next(&picture, &error)) {
        heights.push_back(picture.pixels->header().height);
        // None of picture 2's rows are read here, so next() itself must get past its one raster
        // byte (0x0F) to find the "P1" header. Were it left in place, the third height would be
        // missing.
        if (picture.number != 2) image_tests::readAllRows(*picture.pixels);
    }
    // next() returns false both at the end and on a fault; only the empty error shows that this
    // was the end.
    EXPECT_EQ(error, "");
    EXPECT_EQ(heights, (std::vector<std::uint32_t>{2, 1, 1}));

    writeFile(dir + "/doc", testing_support::pdfFile(72, 144, {"", "", "", ""}));
    std::string rangesError;
    // Of four pages, "3-" gives 3 and 4, then "1" gives 1. The count is therefore 3, the pages
    // selected, not 4, the pages in the document.
    Opened pdf = openFile(dir + "/doc", *PageRanges::parse("3-,1", &rangesError));
    ASSERT_TRUE(pdf.file) << pdf.error;
    EXPECT_EQ(pdf.file->pictureCount(), 3);
    std::vector<int> numbers;
    while (pdf.file->next(&picture, &error)) {
        // The number is the page's place in the document, not in the selection, and the order
        // asked for is kept.
        numbers.push_back(picture.number);
        EXPECT_DOUBLE_EQ(picture.pdfSize.height, 144);
    }
    EXPECT_EQ(numbers, (std::vector<int>{3, 4, 1}));
}

TEST(InputFile, FaultsNameTheFileAndPicture) {
    const std::string dir = scratchDirectory("input-file-faults");
    writeFile(dir + "/empty", "");
    writeFile(dir + "/text.txt", "hello");
    // The first image is whole (8 x 1 pixels, one byte); the second has "x" where its height
    // belongs.
    writeFile(dir + "/second-bad.pbm", std::string("P4 8 1\n\xFF") + "P4 8 x");
    writeFile(dir + "/short.pdf", testing_support::pdfFile(72, 72, {""}));
    std::string rangesError;
    const PageRanges pageTwo = *PageRanges::parse("2", &rangesError);

    // These faults are found by open() itself, which then gives no file. The first two texts are
    // the system's own for a missing file and a directory.
    const struct {
        std::string path;
        std::string error;
    } atOpen[] = {
        {dir + "/missing", dir + "/missing: No such file or directory"},
        {dir, dir + ": Is a directory"},
        {dir + "/empty", dir + "/empty: the file is empty"},
        {dir + "/text.txt", dir + "/text.txt: not a PNG, JPEG, Netpbm or PDF file"},
    };
    for (const auto& c : atOpen) {
        const Opened opened = openFile(c.path);
        EXPECT_FALSE(opened.file) << c.path;
        EXPECT_EQ(opened.error, c.error);
    }
    // A page past the end is refused at opening, before any picture is asked for.
    const Opened outOfRange = openFile(dir + "/short.pdf", pageTwo);
    EXPECT_EQ(outOfRange.error, dir + "/short.pdf: --pages asks for page 2 of a PDF with 1 page");

    Opened later = openFile(dir + "/second-bad.pbm");
    ASSERT_TRUE(later.file) << later.error;
    image::Picture picture;
    std::string error;
    // Opening succeeds because only the second header is bad. The fault comes from the second
    // next(), which counts images from 1 in its message.
    ASSERT_TRUE(later.file->next(&picture, &error));
    EXPECT_FALSE(later.file->next(&picture, &error));
    EXPECT_EQ(error,
              dir + "/second-bad.pbm: image 2: the Netpbm header has no valid width and height");
}

// Characters are counted from 1, so the ';' of "1;2" is at character 2. Parsing knows nothing of
// the document; page numbers meet its length only in select().
TEST(PageRanges, ParsedAndChecked) {
    std::string error;
    EXPECT_FALSE(PageRanges::parse("", &error));
    EXPECT_EQ(error, "expected a page number from 1 at character 1");
    EXPECT_FALSE(PageRanges::parse("0", &error));
    EXPECT_FALSE(PageRanges::parse("3-2", &error));
    EXPECT_EQ(error, "a range ends before it starts or has no valid end");
    EXPECT_FALSE(PageRanges::parse("1;2", &error));
    EXPECT_EQ(error, "unexpected ';' at character 2");
    auto ranges = PageRanges::parse("2-3,1,5-", &error);
    ASSERT_TRUE(ranges);
    // An open range runs to the last page: with 6 pages, "5-" becomes 5 and 6. Ranges keep the
    // order written and are not sorted.
    EXPECT_EQ(*ranges->select(6, &error), (std::vector<int>{2, 3, 1, 5, 6}));
    EXPECT_EQ(*PageRanges().select(2, &error), (std::vector<int>{1, 2}));
    // At the document's end: its last page may be asked for, the one after it not, and a
    // range past the end names the page it asks for last.
    const struct {
        const char* ranges;
        std::vector<int> pages;
        const char* error;
    } ofThree[] = {
        {"1-3", {1, 2, 3}, ""},
        {"3-", {3}, ""},
        {"4-", {}, "--pages asks for page 4 of a PDF with 3 pages"},
        {"2-9", {}, "--pages asks for page 9 of a PDF with 3 pages"},
        {"1,4", {}, "--pages asks for page 4 of a PDF with 3 pages"},
    };
    for (const auto& c : ofThree) {
        SCOPED_TRACE(c.ranges);
        // A fresh string for each case: the rows that succeed expect it empty, and text left by an
        // earlier failure would spoil that.
        std::string selectError;
        const auto pages = PageRanges::parse(c.ranges, &error)->select(3, &selectError);
        // A refused selection has no value and is compared as an empty list, so the error text
        // below is what tells the refusal.
        EXPECT_EQ(pages.value_or(std::vector<int>{}), c.pages);
        EXPECT_EQ(selectError, c.error);
    }
}

}  // namespace

// Netpbm: all six formats give the same pixels, maxval scaling, several images in one file,
// and the faults that stop a file.
#include <gtest/gtest.h>

#include "host/image/netpbm_reader.hpp"
#include "tests/host/image/read_rows.hpp"

namespace {

using namespace std::string_literals;
using image::openNetpbm;
using image_tests::openBytes;
using image_tests::readAllRows;

// In PBM a 1 is black, so it becomes 0 and a 0 becomes 255. Plain PBM digits may stand without
// spaces, as in "010". Raw rows are padded to whole bytes: 0xA0 starts with bits 101 and 0x40 with
// 010, the same two rows.
TEST(NetpbmReader, PlainAndRawFormatsGiveTheSamePixels) {
    // Samples above maxval 255 take two bytes, high byte first. 32768 * 255 / 65535 is about
    // 127.502 and rounds to 128, as does 2 of maxval 4 (127.5). The zero bytes are added as chars
    // because a plain literal would end at the first.
    const std::string raw16 = std::string("P5 2 1 65535\n") + char(0) + char(0) + char(0x80) +
                              char(0x00);  // 0 and 32768 of 65535
    const struct {
        std::string file;
        image::PixelKind kind;
        std::vector<std::uint8_t> pixels;
    } cases[] = {
        {"P1\n# comment\n3 2\n1 0 1\n010", image::PixelKind::grey, {0, 255, 0, 255, 0, 255}},
        {std::string("P4\n3 2\n") + char(0xA0) + char(0x40),
         image::PixelKind::grey,
         {0, 255, 0, 255, 0, 255}},
        {"P2 2 1 4 0 2", image::PixelKind::grey, {0, 128}},
        {"P5 2 1 4\n\x00\x02"s, image::PixelKind::grey, {0, 128}},
        {raw16, image::PixelKind::grey, {0, 128}},
        {"P3 1 2 255 255 0 0 0 0 255", image::PixelKind::rgb, {255, 0, 0, 0, 0, 255}},
        {"P6 1 2 255\n\xFF\x00\x00\x00\x00\xFF"s, image::PixelKind::rgb, {255, 0, 0, 0, 0, 255}},
    };
    for (const auto& c : cases) {
        auto opened = openBytes(openNetpbm, c.file);
        ASSERT_TRUE(opened.reader) << c.file.substr(0, 2) << ": " << opened.error;
        EXPECT_EQ(opened.reader->header().kind, c.kind);
        EXPECT_EQ(readAllRows(*opened.reader), c.pixels) << c.file.substr(0, 2);
        // Checked after the rows, since a fault in the raster shows only once they are read.
        EXPECT_EQ(opened.reader->error(), "");
    }
}

TEST(NetpbmReader, SeveralImagesFollowOneAnother) {
    // Both readers draw on this one source, so the first image must be read to its end before the
    // next is looked for.
    auto source = image::ByteSource::fromBytes(std::string("P4 8 1\n\xFF") + "P2 1 1 1 1\n\n");
    std::string error;
    auto first = openNetpbm(*source, &error);
    ASSERT_TRUE(first) << error;
    EXPECT_EQ(readAllRows(*first), std::vector<std::uint8_t>(8, 0));
    // Answers whether another image starts here; openNetpbm then reads its header from the same
    // source.
    ASSERT_TRUE(image::nextNetpbmFollows(*source, &error)) << error;
    auto second = openNetpbm(*source, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(readAllRows(*second), std::vector<std::uint8_t>{255});
    EXPECT_FALSE(image::nextNetpbmFollows(*source, &error));
    EXPECT_EQ(error, "") << "trailing whitespace is the end of the file";
}

// Rows are counted from 1: three bytes of a 2 x 2 image fill row 1 and leave row 2 short. The two
// size limits are separate: 70000 x 1 breaks the one on a side, while 40000 x 40000 keeps to it
// but has 1600000000 pixels.
TEST(NetpbmReader, FaultsNameWhatIsWrong) {
    const struct {
        std::string file;
        std::string headerError;  // empty: the header is good and the rows fail
        std::string rowError;
    } cases[] = {
        {"P5 2 2 255\n\x01\x02\x03", "", "the image is cut short at row 2"},
        {"P2 2 1 3 1 4", "", "row 1 has a sample above maxval 3"},
        {"P1 2 1 0 x", "", "a plain PBM sample is not 0 or 1"},
        {"P3 1 1 255 1 2", "", "the image is cut short at row 1"},
        {"P5 2 1 0\n", "the Netpbm header's maxval is not 1 to 65535", ""},
        {"P5 2 1 65536\n", "the Netpbm header's maxval is not 1 to 65535", ""},
        {"P4 x", "the Netpbm header has no valid width and height", ""},
        {"P4 0 5\n", "the image has no pixels (0 x 5)", ""},
        {"P4 70000 1\n",
         "the image is 70000 x 1 pixels, larger than the limit of 65535 a side and 1073741824 "
         "pixels",
         ""},
        {"P4 40000 40000\n",
         "the image is 40000 x 40000 pixels, larger than the limit of 65535 a side and "
         "1073741824 pixels",
         ""},
        {"P4 1 1", "the Netpbm header does not end in whitespace", ""},
    };
    for (const auto& c : cases) {
        auto opened = openBytes(openNetpbm, c.file);
        // A header fault gives no reader at all, so there are no rows to try.
        if (!c.headerError.empty()) {
            EXPECT_FALSE(opened.reader) << c.file;
            EXPECT_EQ(opened.error, c.headerError) << c.file;
            continue;
        }
        ASSERT_TRUE(opened.reader) << c.file << ": " << opened.error;
        readAllRows(*opened.reader);
        EXPECT_EQ(opened.reader->error(), c.rowError) << c.file;
        // The buffer is exactly one row long, so the refusal below comes from the earlier fault
        // and not from a wrong size.
        std::vector<std::uint8_t> row(opened.reader->header().rowBytes());
        EXPECT_FALSE(opened.reader->readRow(row)) << "a failed reader stays failed";
    }

    // The escape ends at "g", which is no hex digit, so 0xFF is the image's single raster byte and
    // "garbage" follows it. Unlike trailing whitespace, that gives false together with an error.
    auto source = image::ByteSource::fromBytes("P4 8 1\n\xFFgarbage");
    std::string error;
    auto image = openNetpbm(*source, &error);
    readAllRows(*image);
    EXPECT_FALSE(image::nextNetpbmFollows(*source, &error));
    EXPECT_EQ(error, "bytes after the last image are not a Netpbm image");
}

}  // namespace

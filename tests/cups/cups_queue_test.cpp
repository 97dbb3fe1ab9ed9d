// End to end through a real CUPS: a private cupsd with a queue made from a generated PPD
// and a file device, jobs submitted with lp, and the device file read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/cups/private_cupsd.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/escp_graphics_reader.hpp"
#include "tests/support/escp_text_reader.hpp"
#include "tests/support/raster_fixtures.hpp"
#include "tests/support/text_pdf.hpp"

namespace {

using testing_support::PrivateCupsd;
using Dots = std::set<std::tuple<int, int, int>>;

// The graphics reader puts each page 100,000 feed units below the one before.
constexpr int kPageApart = 100000;

constexpr auto kJobLimit = std::chrono::seconds(120);

class CupsQueue : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing_support::scratchDirectory("private-cupsd");
        std::string error;
        server_ = PrivateCupsd::start(folder_ + "/server", &error);
        ASSERT_TRUE(server_) << error;
    }

    // Prints `file` on a fresh queue of the PPD and returns what reached the device.
    std::string printThrough(const std::string& ppd, const std::string& file,
                             const std::string& options = "") {
        const std::string queue = "q" + std::to_string(++queues_);
        const std::string device = folder_ + "/" + queue + ".prn";
        std::string output;
        const std::string ppdPath = std::string(PINPRINT_BINARY_DIR) + "/share/ppd/pinprint/" + ppd;
        EXPECT_TRUE(server_->addQueue(queue, ppdPath, device, &output)) << output;
        const int job = server_->print(queue, file, options, &output);
        lastJob_ = job;
        EXPECT_NE(job, 0) << output;
        if (job == 0) return {};
        EXPECT_TRUE(server_->waitForJob(job, kJobLimit)) << server_->errorLog();
        return testing_support::readFile(device);
    }

    // The filters CUPS started for the last job, by name, in the order it started them.
    std::vector<std::string> filtersOfLastJob() const {
        const std::string log = server_->errorLog();
        const std::regex started("\\[Job " + std::to_string(lastJob_) +
                                 "\\] Started filter [^ ]*/([^/ ]+) ");
        std::vector<std::string> names;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), started);
             it != std::sregex_iterator(); ++it) {
            names.push_back((*it)[1]);
        }
        return names;
    }

    std::string folder_;
    std::unique_ptr<PrivateCupsd> server_;
    int queues_ = 0;
    int lastJob_ = 0;
};

// The dots of page `page` (from 0) of a 24-pin stream at 180 x 180 dpi.
Dots pageDots(const std::string& stream, int page) {
    const auto printed = testing_support::readGraphics(
        std::span(reinterpret_cast<const std::uint8_t*>(stream.data()), stream.size()), 1, 1,
        false);
    EXPECT_EQ(printed.error, "");
    Dots dots;
    for (const auto& [x, y, plane] : printed.dots) {
        if (y / kPageApart == page) dots.emplace(x, y % kPageApart, plane);
    }
    return dots;
}

// Checks that the dots fill the box (dots, inclusive) to within `slack` of its edges: no
// dot outside it, and its inner part solid.
struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box boundsOf(const Dots& dots) {
    Box box;
    for (const auto& [x, y, plane] : dots) {
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
    return box;
}

std::string describe(const Box& box) {
    return "dots from (" + std::to_string(box.left) + ", " + std::to_string(box.top) + ") to (" +
           std::to_string(box.right) + ", " + std::to_string(box.bottom) + ")";
}

void expectBox(const Dots& dots, int left, int top, int right, int bottom, int slack) {
    SCOPED_TRACE(describe(boundsOf(dots)));
    int inside = 0, outside = 0;
    for (const auto& [x, y, plane] : dots) {
        const bool in =
            x >= left - slack && x <= right + slack && y >= top - slack && y <= bottom + slack;
        (in ? inside : outside)++;
    }
    EXPECT_EQ(outside, 0);
    const int innerArea = (right - left - 2 * slack + 1) * (bottom - top - 2 * slack + 1);
    int innerDots = 0;
    for (const auto& [x, y, plane] : dots) {
        if (x >= left + slack && x <= right - slack && y >= top + slack && y <= bottom - slack) {
            ++innerDots;
        }
    }
    EXPECT_EQ(innerDots, innerArea) << "the box is solid";
}

// PostScript of a two-page Letter document, each page a black square two inches a side:
// page 1 one inch in from the top left corner, page 2 four inches in and one inch up.
constexpr const char* kTwoSquares =
    "%!PS\n<< /PageSize [612 792] >> setpagedevice\n"
    "72 576 144 144 rectfill showpage\n"
    "288 72 144 144 rectfill showpage\n";

TEST_F(CupsQueue, APdfsPagesHoldTheirShapesWhereThePdfPutThem) {
    const std::string ps = folder_ + "/squares.ps", pdf = folder_ + "/squares.pdf";
    testing_support::writeFile(ps, kTwoSquares);
    ASSERT_EQ(std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pdfwrite -o " + pdf + " " +
                           ps + " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string stream = printThrough("pinprint-24pin.ppd", pdf);
    ASSERT_FALSE(stream.empty()) << server_->errorLog();
    EXPECT_EQ(std::count(stream.begin(), stream.end(), '\x0c') >= 2, true);
    // The PDF filter prints as pinprint print does: at 180 dpi 72 pt is 180 dots, and the
    // Letter page, 8.5 in wide, is shrunk to the 8 in the printer prints (1440 of 1530
    // dots); y counts down from the top of the 792 pt page.
    auto at = [](int dots) { return int(std::lround(dots * 1440.0 / 1530)); };
    expectBox(pageDots(stream, 0), at(180), at(180), at(540) - 1, at(540) - 1, 2);
    expectBox(pageDots(stream, 1), at(720), at(1440), at(1080) - 1, at(1800) - 1, 2);
    EXPECT_TRUE(pageDots(stream, 2).empty()) << "two pages";
}

TEST_F(CupsQueue, APdfPrintsInThePrintersFontsWithTheRenderChoice) {
    const std::string pdf = folder_ + "/invoice.pdf";
    testing_support::PdfTextPage page;
    page.drawing = "0 g 72 600 300 1 re f 72 400 40 40 re f";  // a rule and a square
    page.lines = {{"F1", 11, 72, 72, "Invoice 4711"}, {"F1", 11, 72, 100, "Total 12.50"}};
    testing_support::writeFile(pdf, testing_support::textPdf(576, 792, {page}));
    const std::string text = printThrough("pinprint-24pin.ppd", pdf, "-o pinprintRender=Text");
    ASSERT_FALSE(text.empty()) << server_->errorLog();
    EXPECT_NE(text.find("Invoice"), std::string::npos);
    EXPECT_NE(text.find("12.50"), std::string::npos);
    EXPECT_EQ(text.find("\x1b*"), std::string::npos) << "no bit images";
    const std::string mixed = printThrough("pinprint-24pin.ppd", pdf, "-o pinprintRender=Mixed");
    EXPECT_NE(mixed.find("Invoice"), std::string::npos);
    EXPECT_NE(mixed.find("\x1b-\x01"), std::string::npos) << "the rule as an underline";
    EXPECT_NE(mixed.find("\x1b*\x27"), std::string::npos) << "the square as a bit image";
    const std::string graphics = printThrough("pinprint-24pin.ppd", pdf);
    EXPECT_EQ(graphics.find("Invoice"), std::string::npos);
    EXPECT_LT(mixed.size(), graphics.size());
}

// However CUPS scales a picture of a square `picturePixels` wide onto the page, it is one
// square, solid but for the edges that scaling blurs over about one picture pixel.
void expectOneSquare(const Dots& dots, int picturePixels) {
    ASSERT_FALSE(dots.empty());
    const Box box = boundsOf(dots);
    EXPECT_NEAR(box.right - box.left, box.bottom - box.top, 4) << describe(box);
    const int blur = (box.right - box.left) / picturePixels + 2;
    expectBox(dots, box.left, box.top, box.right, box.bottom, blur);
}

TEST_F(CupsQueue, APictureCupsMakesIntoAPdfPrintsThroughThePdfFilter) {
    const std::string ps = folder_ + "/square.ps", png = folder_ + "/square.png";
    testing_support::writeFile(ps,
                               "%!PS\n<< /PageSize [144 144] >> setpagedevice\n"
                               "36 36 72 72 rectfill showpage\n");
    ASSERT_EQ(std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pnggray -r72 -o " + png + " " +
                           ps + " >/dev/null 2>&1")
                              .c_str()),
              0);
    const std::string stream = printThrough("pinprint-24pin.ppd", png);
    ASSERT_FALSE(stream.empty()) << server_->errorLog();
    // imagetopdf and our PDF filter cost CUPS less than imagetoraster and the raster filter.
    const std::vector<std::string> filters = filtersOfLastJob();
    EXPECT_NE(std::find(filters.begin(), filters.end(), "pdftopinprint"), filters.end())
        << testing::PrintToString(filters);
    EXPECT_EQ(std::find(filters.begin(), filters.end(), "rastertopinprint"), filters.end());
    EXPECT_NE(stream.find("\x1b*\x27"), std::string::npos) << "bit images of lq-180";
    expectOneSquare(pageDots(stream, 0), 72);
}

TEST_F(CupsQueue, ACupsRasterGoesThroughTheRasterFilter) {
    // A 2 in square page at 180 dpi with a 1 in square in its middle.
    testing_support::RasterPageDrawing page;
    page.width = page.height = 360;
    page.ink = [](unsigned x, unsigned y) {
        const bool in = x >= 90 && x < 270 && y >= 90 && y < 270;
        return in ? testing_support::Ink::black : testing_support::Ink::none;
    };
    const std::string raster = folder_ + "/square.ras";
    testing_support::writeRaster(raster, CUPS_RASTER_WRITE, {page});
    const std::string stream = printThrough("pinprint-24pin.ppd", raster);
    ASSERT_FALSE(stream.empty()) << server_->errorLog();
    EXPECT_EQ(filtersOfLastJob(), std::vector<std::string>{"rastertopinprint"});
    EXPECT_NE(stream.find("\x1b*\x27"), std::string::npos) << "bit images of lq-180";
    // The raster's dots print as they are: the square 180 dots a side, 90 dots in.
    const Dots dots = pageDots(stream, 0);
    const Box box = boundsOf(dots);
    EXPECT_EQ(box.left, 90) << describe(box);
    EXPECT_EQ(box.top, 90) << describe(box);
    EXPECT_EQ(box.right, 269) << describe(box);
    EXPECT_EQ(box.bottom, 269) << describe(box);
    EXPECT_EQ(dots.size(), 180u * 180u) << "solid";
}

TEST_F(CupsQueue, TextGoesThroughTheTextFilterInThePrintersFonts) {
    const std::string text = folder_ + "/letter.txt";
    testing_support::writeFile(text, "Grüße aus Köln\nPrix: 5 £\n");
    const std::string stream = printThrough("pinprint-24pin.ppd", text);
    ASSERT_FALSE(stream.empty()) << server_->errorLog();
    EXPECT_EQ(stream.rfind("\x1b@", 0), 0u) << "the text job's reset opens the stream";
    // ESC R 0 ends in a NUL, so the bytes are counted.
    EXPECT_NE(stream.find(std::string("Gr\x1bR\x02}\x1bR\x00", 8)), std::string::npos)
        << "ü as German }, then the USA set again";
    EXPECT_NE(stream.find("\x1bR\x03#"), std::string::npos) << "£ as UK #";
    EXPECT_EQ(stream.find("\x1b*"), std::string::npos) << "no bit images";
    // CUPS leaves the copies to the filter, which prints the text again.
    EXPECT_EQ(printThrough("pinprint-24pin.ppd", text, "-n 2"), stream + stream);
    // The same text in Latin-1, said so, prints the same.
    const std::string latin1 = folder_ + "/latin1.txt";
    testing_support::writeFile(latin1,
                               "Gr\xFC\xDF"
                               "e aus K\xF6ln\nPrix: 5 \xA3\n");
    EXPECT_EQ(printThrough("pinprint-24pin.ppd", latin1, "-o charset=iso-8859-1"), stream);
}

TEST_F(CupsQueue, ALabelQueuesTextIsLabelSized) {
    // 3.5 x 1.5 in labels: 9 lines of 1/6 in each, 35 columns at 10 an inch.
    std::string text;
    for (int line = 1; line <= 20; ++line) text += "label line " + std::to_string(line) + "\n";
    for (int word = 0; word < 12; ++word) text += "wrapped ";
    const std::string file = folder_ + "/labels.txt";
    testing_support::writeFile(file, text + "\n");
    const std::string stream =
        printThrough("pinprint-24pin.ppd", file, "-o PageSize=Label3.5x1.5in");
    ASSERT_FALSE(stream.empty()) << server_->errorLog();
    const auto read = testing_support::readTextStream(
        std::vector<std::uint8_t>(stream.begin(), stream.end()), {}, 36);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.formFeeds, 0) << "each label ends by feeding the rest of it";
    std::vector<int> tops;
    int fed = 0;
    for (const auto& line : read.lines) {
        fed += static_cast<int>(line.feedBefore);
        if (line.text.empty()) continue;
        tops.push_back(fed);
        EXPECT_LE(line.maxX, 35 * 36) << line.text << ": wider than the label";
    }
    // 20 lines, then "wrapped" x 12 in three lines of four: 23 lines on three labels.
    ASSERT_EQ(tops.size(), 23u);
    for (int line = 0; line < 23; ++line) {
        EXPECT_EQ(tops[line], line / 9 * 270 + line % 9 * 30) << "line " << line;
    }
}

}  // namespace

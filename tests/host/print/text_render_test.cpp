// pinprint print --render text and mixed as users run them, the stream read back by the
// previewer: every word poppler finds on the page is printed in the printer's fonts where the
// page puts it (its left edge within 1/60 in, its baseline within one feed unit), national
// characters through the printer's sets, what no set holds as '?' or graphics, the rules of
// a table in the passes around its text, and pages without text as graphics.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <map>

#include "host/image/pdf_document.hpp"
#include "host/print/print_job.hpp"
#include "preview/preview.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/text_pdf.hpp"

namespace {

using testing_support::PdfLine;
using testing_support::PdfTextPage;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::scratchDirectory;
using testing_support::textPdf;
using testing_support::writeFile;

constexpr double kUnitsPerInch = 21600;
constexpr double kPagePoints = 576;  // 8 in: the printable width, so the page is not shrunk
constexpr double kPageHeight = 720;  // 10 in: within one sheet of every profile

// The characters the previewer saw, in the order they were printed, and the pages.
struct ReadBack {
    std::vector<preview::PrintedCharacterAt> characters;  // blanks left out
    std::vector<preview::PagePicture> pages;
    std::string error;
};

ReadBack readBack(const std::string& stream, const std::string& profile) {
    std::string error;
    const auto grid = preview::readProfileGrid(
        std::string(PINPRINT_SOURCE_DIR) + "/profiles/" + profile + ".toml", &error);
    EXPECT_TRUE(grid) << error;
    preview::RenderOptions options;
    options.grid = grid->grid;
    options.widthTable = grid->widthTable;
    ReadBack back;
    options.onCharacter = [&](const preview::PrintedCharacterAt& c) {
        if (c.code != U' ') back.characters.push_back(c);
    };
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    preview::Rendering rendering = preview::renderAll({bytes, stream.size()}, options);
    back.error = rendering.error;
    back.pages = std::move(rendering.pages);
    return back;
}

// The printed words: characters that follow each other on one baseline, each starting where
// the one before it ended, split where the next starts elsewhere.
struct PrintedWord {
    int page = 0;
    std::u32string text;
    double left = 0, baseline = 0;  // inches
    preview::PrintedCharacterAt first;
};

std::vector<PrintedWord> printedWords(const ReadBack& back) {
    std::vector<PrintedWord> words;
    std::int64_t end = -1;
    for (const preview::PrintedCharacterAt& c : back.characters) {
        if (words.empty() || c.x != end || c.baseline != words.back().first.baseline ||
            c.page != words.back().page) {
            words.push_back({c.page, U"", c.x / kUnitsPerInch, c.baseline / kUnitsPerInch, c});
        }
        words.back().text.push_back(c.code);
        end = c.x + c.advance;
    }
    return words;
}

// What the page holds: each word's text and left edge as poppler's text_list finds them,
// and its baseline as the PDF was written.
struct ExpectedWord {
    int page;
    std::u32string text;
    double left, baseline;  // inches
};

std::vector<ExpectedWord> expectedWords(const std::string& pdf,
                                        const std::vector<PdfTextPage>& pages) {
    auto source = image::ByteSource::fromBytes(pdf);
    std::string error;
    auto document = image::PdfDocument::open(*source, &error);
    EXPECT_TRUE(document) << error;
    std::vector<ExpectedWord> words;
    for (int p = 0; p < int(pages.size()); ++p) {
        for (const image::PdfWord& word : document->words(p)) {
            // The line the word came from: the one whose baseline its box holds.
            double baseline = -1;
            for (const PdfLine& line : pages[p].lines) {
                const double top = word.top, bottom = word.top + word.height;
                if (line.baseline >= top && line.baseline <= bottom && word.left >= line.x - 0.01) {
                    baseline = line.baseline;
                }
            }
            words.push_back({p + 1, word.text, word.left / 72, baseline / 72});
        }
    }
    return words;
}

std::string narrow(const std::u32string& text) {
    std::string out;
    for (char32_t c : text) out += c < 0x80 ? char(c) : '*';
    return out;
}

// Every expected word printed at its place, and nothing else printed; the feed unit is
// 1/180 or 1/216 in. Words printed edge to edge read back as one, so each expected word is
// looked for as a run of characters starting at its place.
void expectWordsInPlace(const std::vector<ExpectedWord>& expected, const ReadBack& back,
                        double feedUnit) {
    const auto& printed = back.characters;
    std::size_t characters = 0;
    for (const ExpectedWord& word : expected) {
        characters += word.text.size();
        bool found = false;
        double nearest = 1e9;
        for (std::size_t i = 0; i + word.text.size() <= printed.size() && !found; ++i) {
            const auto& c = printed[i];
            if (c.page != word.page || c.code != word.text[0]) continue;
            const double dx = std::abs(c.x / kUnitsPerInch - word.left);
            const double dy = std::abs(c.baseline / kUnitsPerInch - word.baseline);
            bool spelled = true;
            for (std::size_t k = 1; k < word.text.size(); ++k) {
                spelled = spelled && printed[i + k].code == word.text[k] &&
                          printed[i + k].baseline == c.baseline;
            }
            if (!spelled) continue;
            nearest = std::min(nearest, dx + dy);
            found = dx <= 1.0 / 60 + 1e-9 && dy <= feedUnit + 1e-9;
        }
        EXPECT_TRUE(found) << narrow(word.text) << " on page " << word.page
                           << " is not printed at its place (nearest off by " << nearest << " in)";
    }
    EXPECT_EQ(printed.size(), characters);
}

struct Printed {
    testing_support::CommandResult run;
    std::string stream;
};

Printed printPdf(const std::string& dir, const std::string& name, const std::string& pdf,
                 const std::string& arguments) {
    writeFile(dir + "/" + name + ".pdf", pdf);
    const std::string out = dir + "/" + name + ".prn";
    Printed printed;
    printed.run = runPinprint("print " + dir + "/" + name + ".pdf -o " + out + " " + arguments);
    printed.stream = readFile(out);
    return printed;
}

bool holdsBitImage(const std::string& stream) {
    return stream.find("\x1b*") != std::string::npos;
}

PdfTextPage linesPage(std::vector<PdfLine> lines) {
    PdfTextPage page;
    page.lines = std::move(lines);
    return page;
}

const std::vector<PdfTextPage> kLetter = {linesPage({
    {"F2", 24, 72, 60, "Delivery note"},
    {"F1", 11, 72, 100, "Customer: Meyer & Sons, 12 Harbour Road"},
    {"F1", 11, 360, 100, "No. 4711"},
    {"F3", 11, 72, 130, "Item        Quantity"},
    {"F4", 10, 72, 160, "Courier lines keep their pitch"},
    {"F5", 10, 300, 160, "italic words"},
    {"F1", 8, 72, 700, "small print at the foot of the page"},
})};

TEST(PrintTextRender, EveryWordPrintsInTheFontsAtItsPlace) {
    const std::string dir = scratchDirectory("render-text");
    const std::string pdf = textPdf(kPagePoints, kPageHeight, kLetter);
    const auto expected = expectedWords(pdf, kLetter);
    ASSERT_GE(expected.size(), 20u);
    struct Case {
        const char* profile;
        double feedUnit;
    };
    for (const Case& c :
         {Case{"lq-180", 1.0 / 180}, Case{"fx-120", 1.0 / 216}, Case{"lq-360", 1.0 / 180}}) {
        SCOPED_TRACE(c.profile);
        const Printed printed =
            printPdf(dir, c.profile, pdf, std::string("--render text --profile ") + c.profile);
        ASSERT_EQ(printed.run.exitCode, 0) << printed.run.err;
        EXPECT_FALSE(holdsBitImage(printed.stream));
        const ReadBack back = readBack(printed.stream, c.profile);
        ASSERT_EQ(back.error, "");
        EXPECT_EQ(back.pages.size(), 1u);
        expectWordsInPlace(expected, back, c.feedUnit);
        // Each run's face keeps its words within their room: none reaches into the next.
        for (std::size_t i = 1; i < back.characters.size(); ++i) {
            const auto& before = back.characters[i - 1];
            const auto& now = back.characters[i];
            if (now.page != before.page || now.baseline != before.baseline) continue;
            EXPECT_GE(now.x, before.x + before.advance)
                << "character " << i << " prints over the one before it: " << narrow({before.code})
                << narrow({now.code});
        }
        int looked = 0;
        for (const PrintedWord& word : printedWords(back)) {
            if (word.text == U"Delivery") {
                // Twice the body size: double width, and double height where the printer
                // has ESC w (24 pins).
                EXPECT_TRUE(word.first.bold && word.first.doubleWidth);
                EXPECT_EQ(word.first.doubleHeight, std::string(c.profile) != "fx-120");
                ++looked;
            }
            if (word.text == U"italic") {
                EXPECT_TRUE(word.first.italic && !word.first.bold && !word.first.doubleHeight);
                ++looked;
            }
            if (word.text == U"Courier") {
                EXPECT_FALSE(word.first.proportional);
                ++looked;
            }
        }
        EXPECT_EQ(looked, 3);
    }
}

TEST(PrintTextRender, MixedPrintsTheTextAndTheRulesOfATableInOneSweep) {
    const std::string dir = scratchDirectory("render-mixed");
    // A table: three text rows, rules between them and columns crossing every row.
    PdfTextPage table;
    table.drawing =
        "0 g 70 628 400 0.8 re f 70 608 400 0.8 re f 70 588 400 0.8 re f 70 568 400 0.8 re f "
        "70 568 0.8 60.8 re f 200 568 0.8 60.8 re f 469.2 568 0.8 60.8 re f";
    table.lines = {{"F1", 10, 76, 106, "Article"},   {"F1", 10, 206, 106, "Amount"},
                   {"F1", 10, 76, 126, "Nails"},     {"F1", 10, 206, 126, "12.50"},
                   {"F2", 10, 76, 146, "Total due"}, {"F2", 10, 206, 146, "12.50"}};
    const std::vector<PdfTextPage> pages = {table};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, pages);
    struct Case {
        const char* profile;
        double dpiX, dpiY, feedUnit;
    };
    // lq-360-2pass's pass headers begin with CR, which no ESC $ before them survives.
    for (const auto& [profile, dpiX, dpiY, feedUnit] :
         {Case{"lq-180", 180, 180, 1.0 / 180}, Case{"fx-120", 120, 72, 1.0 / 216},
          Case{"lq-360-2pass", 360, 180, 1.0 / 180}}) {
        SCOPED_TRACE(profile);
        const Printed mixed = printPdf(dir, std::string("mixed-") + profile, pdf,
                                       std::string("--render mixed --profile ") + profile);
        const Printed graphics = printPdf(dir, std::string("graphics-") + profile, pdf,
                                          std::string("--profile ") + profile);
        ASSERT_EQ(mixed.run.exitCode, 0) << mixed.run.err;
        ASSERT_EQ(graphics.run.exitCode, 0) << graphics.run.err;
        EXPECT_EQ(mixed.run.err, "");
        const ReadBack back = readBack(mixed.stream, profile);
        const ReadBack drawn = readBack(graphics.stream, profile);
        ASSERT_EQ(back.error, "");
        ASSERT_EQ(back.pages.size(), 1u);
        expectWordsInPlace(expectedWords(pdf, pages), back, feedUnit);

        // The rules print where the graphics print them: every dot of the column rules
        // (bit images) where it was, and every dot of the horizontal rules (underlined
        // blanks) at most a row and two columns away, through the text lines they cross; a
        // pass or line fed the wrong way would miss by a pass.
        const preview::PagePicture& page = back.pages[0];
        const preview::PagePicture& reference = drawn.pages[0];
        const auto black = preview::Plane::Black;
        std::uint64_t ruleDots = 0, missing = 0;
        for (std::uint32_t y = 0; y < reference.height(); ++y) {
            for (std::uint32_t x = 0; x < reference.width(); ++x) {
                // Rules only: leave out what lies inside the text's cells.
                const double xi = x * 72.0 / dpiX;
                const bool onColumnRule =
                    (xi >= 69 && xi <= 72) || (xi >= 199 && xi <= 202) || (xi >= 468 && xi <= 471);
                const double yi = y * 72.0 / dpiY;
                const bool onRowRule = std::abs(yi - 92) < 2 || std::abs(yi - 112) < 2 ||
                                       std::abs(yi - 132) < 2 || std::abs(yi - 152) < 2;
                if (!(onColumnRule || onRowRule) || !reference.dot(black, x, y)) continue;
                ++ruleDots;
                // Column rules exactly; the underlines within a row and two columns.
                const int reach = onRowRule ? 1 : 0;
                bool near = false;
                for (int dy = -reach; dy <= reach && !near; ++dy) {
                    for (int dx = -2 * reach; dx <= 2 * reach && !near; ++dx) {
                        near = page.dot(black, x + dx, y + dy);
                    }
                }
                if (!near) ++missing;
            }
        }
        EXPECT_GT(ruleDots, 100u);
        EXPECT_EQ(missing, 0u) << "of " << ruleDots;
        // The thin rules go out as underlined blanks, the column rules as short bit images.
        EXPECT_NE(mixed.stream.find("\x1b-\x01 "), std::string::npos);
        // In draft where the printer has ESC x (24 pins), three times as fast as letter
        // quality; 9-pin printers get no ESC x at all.
        const bool nine = std::string(profile) == "fx-120";
        EXPECT_EQ(mixed.stream.find(std::string("\x1bx\x00", 3)) != std::string::npos, !nine);
        EXPECT_EQ(mixed.stream.find("\x1bx") != std::string::npos, !nine);
        // Two-pass modes print every pass whole, from the margin their headers' CR returns
        // the head to: the column rules reach through every pass of the table.
        if (std::string(profile) != "lq-360-2pass") {
            EXPECT_LT(mixed.stream.size() * 5, graphics.stream.size())
                << mixed.stream.size() << " against " << graphics.stream.size();
        }
    }
}

// What a stream costs the printer: its head passes and estimated time.
preview::PageStats streamCost(const std::string& stream, const std::string& profile = "lq-180") {
    std::string error;
    const auto grid = preview::readProfileGrid(
        std::string(PINPRINT_SOURCE_DIR) + "/profiles/" + profile + ".toml", &error);
    preview::RenderOptions options;
    options.grid = grid->grid;
    options.widthTable = grid->widthTable;
    preview::StreamStats stats;
    options.stats = &stats;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(stream.data());
    preview::renderAll({bytes, stream.size()}, options);
    return stats.total();
}

std::uint64_t headPasses(const std::string& stream) {
    return streamCost(stream).passes;
}

// A pass's pieces go in one sweep of the head, each behind an ESC $ to its place, the CR
// after the last: two squares side by side take the passes one alone takes, and each
// lands where the graphics put it.
TEST(PrintTextRender, MixedPrintsAPassesPiecesInOneSweep) {
    const std::string dir = scratchDirectory("render-sweep");
    PdfTextPage page;
    page.drawing = "0 g 0 500 36 72 re f 400 500 36 72 re f";
    page.lines = {{"F1", 12, 72, 80, "Squares"}};
    PdfTextPage one = page;
    one.drawing = "0 g 0 500 36 72 re f";
    const std::string pdf = textPdf(kPagePoints, kPageHeight, {page, one});
    const Printed mixed = printPdf(dir, "mixed", pdf, "--render mixed --pages 1");
    const Printed alone = printPdf(dir, "alone", pdf, "--render mixed --pages 2");
    const Printed graphics = printPdf(dir, "graphics", pdf, "--pages 1");
    ASSERT_EQ(mixed.run.exitCode, 0) << mixed.run.err;
    EXPECT_EQ(headPasses(mixed.stream), headPasses(alone.stream));
    const ReadBack back = readBack(mixed.stream, "lq-180");
    const ReadBack drawn = readBack(graphics.stream, "lq-180");
    const preview::PagePicture& printed = back.pages.at(0);
    const preview::PagePicture& reference = drawn.pages.at(0);
    std::uint64_t squareDots = 0, missing = 0;
    for (std::uint32_t y = 300; y < reference.height(); ++y) {  // below the text
        for (std::uint32_t x = 0; x < reference.width(); ++x) {
            if (!reference.dot(preview::Plane::Black, x, y)) continue;
            ++squareDots;
            if (!printed.dot(preview::Plane::Black, x, y)) ++missing;
        }
    }
    EXPECT_GT(squareDots, 2u * 80 * 170);
    EXPECT_EQ(missing, 0u) << "of " << squareDots;
}

// The dots a stream's bit images (ESC * m nL nH, the only graphics command of the profiles'
// modes) send, each as often as it is sent.
std::uint64_t bitImageDots(const std::string& stream) {
    std::uint64_t dots = 0;
    for (std::size_t at = stream.find("\x1b*"); at != std::string::npos && at + 5 <= stream.size();
         at = stream.find("\x1b*", at)) {
        const auto mode = static_cast<std::uint8_t>(stream[at + 2]);
        const std::size_t columns = static_cast<std::uint8_t>(stream[at + 3]) +
                                    256 * static_cast<std::size_t>(std::uint8_t(stream[at + 4]));
        const std::size_t bytes = columns * (mode >= 32 ? 3 : 1);
        for (std::size_t i = at + 5; i < at + 5 + bytes && i < stream.size(); ++i) {
            dots += std::popcount(static_cast<std::uint8_t>(stream[i]));
        }
        at += 5 + bytes;
    }
    return dots;
}

// Graphics within the head's reach of a text line print in the line's own pass: a mark beside
// the words costs no pass of its own, and one reaching on below the line does, each dot where
// the graphics put it. Two-pass modes, whose pass headers begin with CR, print the mark from
// the margin and the words after it. A double-height heading, taller than the head, and a
// line whose head stands between two rows of the graphics (9-pin printers feed 1/216 in on
// 1/72 in rows) carry none. Of two lines closer than the head is tall, the second carries
// only what the pass above it left, and no dot is sent twice.
TEST(PrintTextRender, MixedPrintsGraphicsBesideALineInTheLinesPass) {
    const std::string dir = scratchDirectory("render-beside");
    PdfTextPage page;
    // Marks whose tops are 8 points above the baselines at 60, 100 and 200 points (the head
    // reaches 0.13 in, 9.4 points, above them): squares of 7 points, and a bar reaching 10
    // points below the line at 200; and beside lines at 300 and 306 points, one from 8 points
    // above the first to 4 below it.
    page.drawing = "0 g 300 661 7 7 re f 300 621 7 7 re f 300 510 7 18 re f 300 416 7 12 re f";
    page.lines = {{"F2", 24, 72, 60, "Heading"},
                  {"F1", 12, 72, 100, "Beside"},
                  {"F1", 12, 72, 200, "Above"},
                  {"F1", 12, 72, 300, "Close"},
                  {"F1", 12, 160, 306, "lines"}};
    const std::vector<PdfTextPage> pages = {page};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, pages);
    struct Case {
        const char* profile;
        double dpiX, dpiY;
        // The passes beyond the text's: the heading's square's one, the first bar's two and
        // the second's one above the close lines; in two-pass modes each of those twice, and
        // the first plane of what the lines carry (the second square, the second bar's end).
        std::uint64_t morePasses;
    };
    for (const Case& c : {Case{"lq-180", 180, 180, 4}, Case{"lq-360-2pass", 360, 180, 10},
                          Case{"fx-120", 120, 72, 0}}) {
        SCOPED_TRACE(c.profile);
        const std::string profile = std::string(" --profile ") + c.profile;
        const Printed mixed =
            printPdf(dir, std::string("mixed-") + c.profile, pdf, "--render mixed" + profile);
        const Printed text =
            printPdf(dir, std::string("text-") + c.profile, pdf, "--render text" + profile);
        const Printed graphics = printPdf(dir, std::string("graphics-") + c.profile, pdf, profile);
        ASSERT_EQ(mixed.run.exitCode, 0) << mixed.run.err;
        const ReadBack back = readBack(mixed.stream, c.profile);
        const bool ninePin = std::string(c.profile) == "fx-120";
        expectWordsInPlace(expectedWords(pdf, pages), back, ninePin ? 1.0 / 216 : 1.0 / 180);
        if (!ninePin) {
            EXPECT_EQ(streamCost(mixed.stream, c.profile).passes,
                      streamCost(text.stream, c.profile).passes + c.morePasses);
            EXPECT_LT(mixed.stream.find("\x1bw\x01"), mixed.stream.find("\x1b*"));
        }
        const preview::PagePicture& printed = back.pages.at(0);
        const ReadBack drawn = readBack(graphics.stream, c.profile);
        const preview::PagePicture& reference = drawn.pages.at(0);
        std::uint64_t markDots = 0, missing = 0, stray = 0;
        for (std::uint32_t y = 0; y < reference.height(); ++y) {
            for (std::uint32_t x = 0; x < reference.width(); ++x) {
                if (x * 72.0 / c.dpiX < 290) continue;  // the words' side
                const bool drawn = reference.dot(preview::Plane::Black, x, y);
                const bool inked = printed.dot(preview::Plane::Black, x, y);
                markDots += drawn;
                missing += drawn && !inked;
                stray += inked && !drawn;
            }
        }
        EXPECT_GT(double(markDots), (2 * 7 * 7 + 7 * 18) * c.dpiX * c.dpiY / 5184 * 0.8);
        EXPECT_EQ(missing, 0u) << "of " << markDots;
        EXPECT_EQ(stray, 0u);
        EXPECT_EQ(bitImageDots(mixed.stream), markDots);
    }
}

// Lines through the words' boxes keep their ink in mixed: a line struck through a word (as
// long as the word, no longer), the edge of a box crossing another word and a bar that the
// descenders of a third touch print as bit images where the graphics put them; the words'
// own glyphs (the descenders too) are not printed twice.
TEST(PrintTextRender, MixedKeepsTheLinesThroughAWordsBox) {
    const std::string dir = scratchDirectory("render-struck");
    struct Rect {
        double left, top, right, bottom;  // points from the top-left corner
    };
    // 2 pt thick, so that neither is a thin rule; the page is 720 pt tall.
    const Rect strike{74, 95, 128, 97}, edge{310, 80, 312, 120}, bar{396, 102.5, 450, 104.5};
    PdfTextPage page;
    page.drawing = "0 g 74 623 54 2 re f 310 600 2 40 re f 396 615.5 54 2 re f";
    page.lines = {{"F1", 14, 72, 100, "Cancelled"},
                  {"F1", 14, 290, 100, "Boxed"},
                  {"F1", 14, 400, 100, "gypsy"}};
    const std::vector<PdfTextPage> pages = {page};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, pages);
    const Printed mixed = printPdf(dir, "mixed", pdf, "--render mixed");
    const Printed text = printPdf(dir, "text", pdf, "--render text");
    const Printed graphics = printPdf(dir, "graphics", pdf, "");
    ASSERT_EQ(mixed.run.exitCode, 0) << mixed.run.err;
    ASSERT_EQ(text.run.exitCode, 0) << text.run.err;
    const ReadBack back = readBack(mixed.stream, "lq-180");
    expectWordsInPlace(expectedWords(pdf, pages), back, 1.0 / 180);
    const preview::PagePicture& printed = back.pages[0];
    const ReadBack textBack = readBack(text.stream, "lq-180");
    const ReadBack graphicsBack = readBack(graphics.stream, "lq-180");
    const preview::PagePicture& glyphs = textBack.pages[0];
    const preview::PagePicture& reference = graphicsBack.pages[0];
    const auto black = preview::Plane::Black;
    auto inside = [](const Rect& r, std::uint32_t x, std::uint32_t y, double grow) {
        const double px = x * 72.0 / 180, py = y * 72.0 / 180;
        return px >= r.left - grow && px < r.right + grow && py >= r.top - grow &&
               py < r.bottom + grow;
    };
    std::uint64_t lineDots = 0, missing = 0, stray = 0;
    for (std::uint32_t y = 0; y < reference.height(); ++y) {
        for (std::uint32_t x = 0; x < reference.width(); ++x) {
            const bool onLine =
                inside(strike, x, y, -0.5) || inside(edge, x, y, -0.5) || inside(bar, x, y, -0.5);
            if (onLine && reference.dot(black, x, y)) {
                ++lineDots;
                if (!printed.dot(black, x, y)) ++missing;
            }
            // Graphics in mixed: what the text alone does not print.
            const bool graphic = printed.dot(black, x, y) && !glyphs.dot(black, x, y);
            if (graphic && !inside(strike, x, y, 1) && !inside(edge, x, y, 1) &&
                !inside(bar, x, y, 1)) {
                ++stray;
            }
        }
    }
    EXPECT_GT(lineDots, 300u);
    EXPECT_EQ(missing, 0u) << "of " << lineDots;
    EXPECT_EQ(stray, 0u) << "dots of the glyphs printed as graphics too";
    // Text leaves out the lines, and no more: 54 x 2, 2 x 40 and 54 x 2 points.
    const std::string said = "leaves out what is not text: ";
    const std::size_t at = text.run.err.find(said);
    ASSERT_NE(at, std::string::npos) << text.run.err;
    EXPECT_NEAR(std::stod(text.run.err.substr(at + said.size())),
                (54 * 2 + 2 * 40 + 54 * 2) / 5184.0, 0.01)
        << text.run.err;
}

TEST(PrintTextRender, NationalCharactersPrintThroughThePrintersSets) {
    const std::string dir = scratchDirectory("render-national");
    const std::vector<PdfTextPage> pages = {linesPage({
        {"F1", 12, 72, 80,
         "Stra\xdf"
         "e caf\xe9 \xd8re na\xefve \xa3"
         "5 \xc5land"},
    })};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, pages);
    const Printed printed = printPdf(dir, "national", pdf, "--render text");
    ASSERT_EQ(printed.run.exitCode, 0) << printed.run.err;
    EXPECT_EQ(printed.run.err, "");
    const ReadBack back = readBack(printed.stream, "lq-180");
    expectWordsInPlace(expectedWords(pdf, pages), back, 1.0 / 180);
    EXPECT_NE(printed.stream.find("\x1bR\x02~"), std::string::npos);  // ß from the German set
}

TEST(PrintTextRender, ACharacterNoSetHoldsIsAQuestionMarkInTextAndGraphicsInMixed) {
    const std::string dir = scratchDirectory("render-unprintable");
    const std::vector<PdfTextPage> pages = {linesPage({{"F1", 12, 72, 80,
                                                        "Price \x80"
                                                        "5 only"}})};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, pages);

    const Printed text = printPdf(dir, "text", pdf, "--render text");
    ASSERT_EQ(text.run.exitCode, 0) << text.run.err;
    EXPECT_NE(text.run.err.find("page 1: 1 character has no printer character and prints as "
                                "'?' (the first: U+20AC"),
              std::string::npos)
        << text.run.err;
    std::vector<std::u32string> words;
    for (const PrintedWord& word : printedWords(readBack(text.stream, "lq-180"))) {
        words.push_back(word.text);
    }
    EXPECT_EQ(words, (std::vector<std::u32string>{U"Price", U"?5", U"only"}));

    // In mixed the euro sign is drawn as a bit image where it stands, and the 5 is text.
    const Printed mixed = printPdf(dir, "mixed", pdf, "--render mixed");
    ASSERT_EQ(mixed.run.exitCode, 0) << mixed.run.err;
    EXPECT_EQ(mixed.run.err, "");
    EXPECT_TRUE(holdsBitImage(mixed.stream));
    const ReadBack back = readBack(mixed.stream, "lq-180");
    words.clear();
    const std::vector<PrintedWord> mixedWords = printedWords(back);
    for (const PrintedWord& word : mixedWords) words.push_back(word.text);
    EXPECT_EQ(words, (std::vector<std::u32string>{U"Price", U"5", U"only"}));
    // The euro's ink lies between "Price" and "5", above the baseline.
    const double euroLeft = mixedWords[0].left + 0.45, euroRight = mixedWords[1].left;
    std::uint64_t dots = 0;
    const auto& page = back.pages[0];
    for (std::uint32_t y = 0; y < page.height(); ++y) {
        for (std::uint32_t x = std::uint32_t(euroLeft * 180); x < std::uint32_t(euroRight * 180);
             ++x) {
            dots += page.dot(preview::Plane::Black, x, y) ? 1 : 0;
        }
    }
    EXPECT_GT(dots, 20u);
}

TEST(PrintTextRender, TextSmallerThanTheNarrowestFaceStaysLegible) {
    const std::string dir = scratchDirectory("render-tiny");
    const std::vector<PdfTextPage> pages = {
        linesPage({{"F1", 12, 72, 80, "Normal words"}, {"F1", 5, 72, 120, "tiny print here"}})};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, pages);
    // Text prints it at 20 an inch, each word after the one before rather than over it.
    const Printed text = printPdf(dir, "text", pdf, "--render text");
    ASSERT_EQ(text.run.exitCode, 0) << text.run.err;
    const ReadBack back = readBack(text.stream, "lq-180");
    std::vector<std::u32string> words;
    for (const PrintedWord& word : printedWords(back)) words.push_back(word.text);
    EXPECT_EQ(words,
              (std::vector<std::u32string>{U"Normal", U"words", U"tiny", U"print", U"here"}));
    for (std::size_t i = 1; i < back.characters.size(); ++i) {
        const auto& before = back.characters[i - 1];
        if (back.characters[i].baseline == before.baseline) {
            EXPECT_GE(back.characters[i].x, before.x + before.advance);
        }
    }
    // Mixed leaves it in the graphics, at its own size.
    const Printed mixed = printPdf(dir, "mixed", pdf, "--render mixed");
    ASSERT_EQ(mixed.run.exitCode, 0) << mixed.run.err;
    words.clear();
    for (const PrintedWord& word : printedWords(readBack(mixed.stream, "lq-180"))) {
        words.push_back(word.text);
    }
    EXPECT_EQ(words, (std::vector<std::u32string>{U"Normal", U"words"}));
    EXPECT_TRUE(holdsBitImage(mixed.stream));
}

TEST(PrintTextRender, APageWithoutTextPrintsAsGraphicsWithAWarning) {
    const std::string dir = scratchDirectory("render-scan");
    PdfTextPage scan;
    scan.drawing = "0.5 g 72 500 200 200 re f";
    const std::vector<PdfTextPage> pages = {scan, linesPage({{"F1", 12, 72, 80, "Second page"}})};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, pages);
    const Printed graphics = printPdf(dir, "graphics", pdf, "--pages 1");
    for (const char* render : {"text", "mixed"}) {
        SCOPED_TRACE(render);
        const Printed printed =
            printPdf(dir, render, pdf, std::string("--pages 1 --render ") + render);
        ASSERT_EQ(printed.run.exitCode, 0) << printed.run.err;
        EXPECT_NE(printed.run.err.find("page 1: has no text (a scan?); it prints as graphics"),
                  std::string::npos)
            << printed.run.err;
        EXPECT_EQ(printed.stream, graphics.stream);
    }
    // A page of text after it still prints as text, and text leaves the shading out.
    const Printed both = printPdf(dir, "both", pdf, "--render text");
    ASSERT_EQ(both.run.exitCode, 0) << both.run.err;
    const std::vector<PrintedWord> words = printedWords(readBack(both.stream, "lq-180"));
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].page, 2);
}

TEST(PrintTextRender, TextLeavesOutTheRestWithOneWarningAPage) {
    const std::string dir = scratchDirectory("render-left-out");
    PdfTextPage page;
    page.drawing = "0 g 72 300 144 72 re f";  // two by one inches of ink
    page.lines = {{"F1", 12, 72, 80, "Logo below"}};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, {page, page});
    const Printed printed = printPdf(dir, "left-out", pdf, "--render text");
    ASSERT_EQ(printed.run.exitCode, 0) << printed.run.err;
    for (const char* where : {"page 1: ", "page 2: "}) {
        const std::string warning =
            std::string(where) + "--render text leaves out what is not text: 2.00 square inches";
        EXPECT_NE(printed.run.err.find(warning), std::string::npos) << printed.run.err;
    }
}

TEST(PrintTextRender, PagesEndAsTheGraphicsPagesDo) {
    const std::string dir = scratchDirectory("render-page-ends");
    const std::vector<PdfTextPage> pages = {linesPage({{"F1", 12, 72, 80, "First"}}),
                                            linesPage({{"F1", 12, 72, 80, "Second"}})};
    struct Case {
        const char* name;
        double pageHeight;  // points
        const char* options;
        int secondPicture;      // the picture "Second" is on
        double secondBaseline;  // inches
    };
    for (const Case& c : {
             Case{"form feeds", kPageHeight, "", 2, 80 / 72.0},
             // A Letter page is 82 passes and 12 rows: as its own size, the rows left over
             // make no sheet of their own; scaled to the sheet, its text follows the graphics.
             Case{"a Letter page at its own size", 792, "--scaling none", 2, 80 / 72.0},
             Case{"a Letter page fitted", 792, "--scaling auto", 2, 80 / 72.0 * 1968 / 1980},
             Case{"continuous forms", kPageHeight, "--page-length 12in", 1, 12 + 80 / 72.0},
             Case{"no form feeds", kPageHeight, "--no-form-feed", 1, 10 + 80 / 72.0},
         }) {
        SCOPED_TRACE(c.name);
        const Printed printed = printPdf(dir, "ends", textPdf(kPagePoints, c.pageHeight, pages),
                                         std::string("--render text ") + c.options);
        ASSERT_EQ(printed.run.exitCode, 0) << printed.run.err;
        const std::vector<PrintedWord> words = printedWords(readBack(printed.stream, "lq-180"));
        ASSERT_EQ(words.size(), 2u);
        EXPECT_EQ(words[0].page, 1);
        EXPECT_EQ(words[1].page, c.secondPicture);
        EXPECT_NEAR(words[1].baseline, c.secondBaseline, 1.0 / 180);
        EXPECT_EQ(std::count(printed.stream.begin(), printed.stream.end(), '\f'),
                  c.secondPicture == 2 ? 2 : 0);
    }
}

// A cancelled job (asked to stop from its `cancelAt`th question on) prints whole lines and
// passes, the words before the stop in order, ejects the page it was on and begins no other.
TEST(PrintTextRender, ACancelledJobEndsTheLineInProgressAndEjectsThePage) {
    const std::string dir = scratchDirectory("render-cancel");
    PdfTextPage page;
    page.drawing = "0 g 72 500 300 1 re f 72 300 40 40 re f";
    page.lines = {{"F1", 12, 72, 80, "One two"},
                  {"F1", 12, 72, 120, "three four"},
                  {"F1", 12, 72, 400, "five"}};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, {page, page});
    writeFile(dir + "/two.pdf", pdf);
    const std::vector<std::u32string> all = {U"One", U"two", U"three", U"four", U"five",
                                             U"One", U"two", U"three", U"four", U"five"};
    // Mixed pages stop both in their text lines and in their passes.
    for (const host::Render render : {host::Render::mixed}) {
        int asked = 0;
        for (int cancelAt = 0;; ++cancelAt) {
            SCOPED_TRACE((render == host::Render::text ? "text, stop at " : "mixed, stop at ") +
                         std::to_string(cancelAt));
            host::JobRunnerOptions runnerOptions;
            runnerOptions.output = dir + "/out.prn";
            runnerOptions.modulePath = PINPRINT_MODULE_PATH;
            asked = 0;
            runnerOptions.stopRequested = [&] { return asked++ >= cancelAt; };
            host::JobRunner runner(runnerOptions);
            host::PrintOptions options;
            options.files.push_back({dir + "/two.pdf", std::nullopt});
            options.render = render;
            const host::JobReport report = host::printPictures(runner, options);
            ASSERT_EQ(report.outcome.kind, host::JobOutcome::Kind::done) << report.outcome.message;
            const std::string stream = readFile(dir + "/out.prn");
            const ReadBack back = readBack(stream, "lq-180");
            ASSERT_EQ(back.error, "");
            std::vector<std::u32string> words;
            for (const PrintedWord& word : printedWords(back)) words.push_back(word.text);
            ASSERT_LE(words.size(), all.size());
            EXPECT_TRUE(std::equal(words.begin(), words.end(), all.begin()));
            if (!report.outcome.stopped) {
                EXPECT_EQ(words, all);
                break;
            }
            // Ejected: every page that began ends with its form feed, and none is blank.
            EXPECT_TRUE(back.pages.empty() || stream.back() == '\f');
            EXPECT_EQ(back.pages.size(), std::count(stream.begin(), stream.end(), '\f'));
            for (const preview::PagePicture& picture : back.pages) {
                EXPECT_TRUE(picture.inked(preview::Plane::Black)) << "a blank sheet ejected";
            }
            ASSERT_LT(cancelAt, 1000);
        }
    }
}

// Text goes where --scaling puts the page, crop and all: a word between two boxes the page
// draws beside it lands between them, its baseline on the lower edge of the first.
TEST(PrintTextRender, TextFollowsTheScalingOfThePage) {
    const std::string dir = scratchDirectory("render-scaling");
    // 4 x 11 in: filling the sheet crops it top and bottom; 8 x 4 in: left and right.
    PdfTextPage tall;
    tall.drawing = "0 g 60 392 35 10 re f 105 352 55 10 re f";
    tall.lines = {{"F1", 12, 100, 400, "HELLO"}};
    PdfTextPage wide;
    wide.drawing = "0 g 220 138 35 10 re f 265 98 55 10 re f";
    wide.lines = {{"F1", 12, 260, 150, "HELLO"}, {"F1", 12, 20, 150, "GONE"}};  // cut off
    struct Case {
        const char* name;
        std::string pdf;
        const char* scaling;
    };
    for (const Case& c : {Case{"tall, auto", textPdf(288, 792, {tall}), "auto"},
                          Case{"tall, fill", textPdf(288, 792, {tall}), "fill"},
                          Case{"tall, fit", textPdf(288, 792, {tall}), "fit"},
                          Case{"wide, fill", textPdf(576, 288, {wide}), "fill"}}) {
        SCOPED_TRACE(c.name);
        const Printed printed =
            printPdf(dir, "scaled", c.pdf, std::string("--render mixed --scaling ") + c.scaling);
        ASSERT_EQ(printed.run.exitCode, 0) << printed.run.err;
        const ReadBack back = readBack(printed.stream, "lq-180");
        ASSERT_EQ(back.pages.size(), 1u);
        const std::vector<PrintedWord> words = printedWords(back);
        ASSERT_EQ(words.size(), 1u);
        const preview::PagePicture& picture = back.pages[0];
        const auto black = preview::Plane::Black;
        // The first box: its first row, the column it ends at, and the row it ends at.
        std::uint32_t top = 0, x = 0;
        while (top < picture.height() && !picture.row(black, top)[0] &&
               std::none_of(picture.row(black, top), picture.row(black, top) + picture.rowBytes(),
                            [](std::uint8_t b) { return b != 0; })) {
            ++top;
        }
        ASSERT_LT(top, picture.height());
        while (x < picture.width() && !picture.dot(black, x, top + 1)) ++x;
        const std::uint32_t left = x;
        while (picture.dot(black, x + 1, top + 1)) ++x;
        const std::uint32_t firstRight = x;
        std::uint32_t bottom = top + 1;
        while (picture.dot(black, left, bottom + 1)) ++bottom;
        // The second box, lower down: its left edge.
        std::uint32_t y = bottom + 1;
        std::uint32_t secondLeft = picture.width();
        for (; y < picture.height() && secondLeft == picture.width(); ++y) {
            for (std::uint32_t c = firstRight + 1; c < picture.width(); ++c) {
                if (picture.dot(black, c, y)) {
                    secondLeft = std::min(secondLeft, c);
                    break;
                }
            }
        }
        ASSERT_LT(secondLeft, picture.width());
        const double expectedLeft = (firstRight + 1 + secondLeft) / 2.0 / 180;
        EXPECT_NEAR(words[0].left, expectedLeft, 1.0 / 60 + 1.0 / 180);
        EXPECT_NEAR(words[0].baseline, (bottom + 1) / 180.0, 2.0 / 180);
    }
}

// --text-quality draft prints the characters of text and mixed in draft on a 24-pin printer,
// each word in its place, in less time than letter quality, the default; a 9-pin printer and
// the graphics print as they did.
TEST(PrintTextRender, TextQualityPrintsTheCharactersInDraftOrLetterQuality) {
    const std::string dir = scratchDirectory("render-quality");
    PdfTextPage page = kLetter[0];
    page.lines.pop_back();                   // the small print, which mixed leaves in the graphics
    page.drawing = "0 g 72 300 40 40 re f";  // a square: graphics in mixed
    const std::vector<PdfTextPage> pages = {page};
    const std::string pdf = textPdf(kPagePoints, kPageHeight, pages);
    const auto expected = expectedWords(pdf, pages);
    std::map<std::string, double> seconds;
    for (const char* render : {"text", "mixed"}) {
        for (const char* quality : {"draft", "letter", ""}) {
            const std::string name = std::string(render) + "-" + quality;
            SCOPED_TRACE(name);
            const std::string flags = std::string("--render ") + render +
                                      (*quality ? std::string(" --text-quality ") + quality : "");
            const Printed printed = printPdf(dir, name, pdf, flags);
            ASSERT_EQ(printed.run.exitCode, 0) << printed.run.err;
            const ReadBack back = readBack(printed.stream, "lq-180");
            expectWordsInPlace(expected, back, 1.0 / 180);
            for (const auto& c : back.characters) {
                ASSERT_EQ(c.letterQuality, std::string(quality) != "draft") << narrow({c.code});
            }
            seconds[name] = streamCost(printed.stream).seconds();
        }
        // A hundred characters or so, a second less at a third of the time each.
        EXPECT_LT(seconds[std::string(render) + "-draft"] + 0.5,
                  seconds[std::string(render) + "-letter"]);
        EXPECT_EQ(seconds[std::string(render) + "-"], seconds[std::string(render) + "-letter"]);
    }
    for (const auto& [flags, profile] :
         {std::pair{"--render mixed", "fx-120"}, std::pair{"--render graphics", "lq-180"}}) {
        SCOPED_TRACE(flags);
        const std::string base = std::string(flags) + " --profile " + profile;
        const Printed draft = printPdf(dir, "draft", pdf, base + " --text-quality draft");
        const Printed letter = printPdf(dir, "letter", pdf, base);
        ASSERT_EQ(draft.run.exitCode, 0) << draft.run.err;
        EXPECT_EQ(draft.stream, letter.stream);
    }
}

TEST(PrintTextRender, RefusesAnUnknownRenderOrTextQuality) {
    for (const auto& [flags, said] :
         {std::pair{"--render vector", "--render vector: choose graphics, text or mixed"},
          std::pair{"--text-quality fine", "--text-quality fine: choose letter or draft"}}) {
        const auto run = runPinprint(std::string("print x.pdf ") + flags + " -o /dev/null");
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
    }
}

}  // namespace

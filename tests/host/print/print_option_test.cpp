// The one model of how a job prints: every option's values at the bounds they take, and a
// refused value leaves the options as they were.
#include <gtest/gtest.h>

#include <string>

#include "host/print/print_option.hpp"

namespace {

using host::PrintOption;

// The options after setting `option` to `value`, or nothing when it is refused.
std::optional<host::PrintOptions> set(PrintOption option, const std::string& value) {
    // Each call starts from default options, so no expectation depends on a value set before it.
    host::PrintOptions options;
    std::string reason;
    if (!host::setPrintOption(options, option, value, &reason)) {
        // A refusal must give its reason, and on one line, because front ends put it into a
        // one-line message.
        EXPECT_FALSE(reason.empty()) << value;
        EXPECT_EQ(reason.find('\n'), std::string::npos) << reason;
        return std::nullopt;
    }
    return options;
}

// Most values sit on a bound or just past it, such as 9999 and 10000 copies; the rest are
// spellings that must not pass for numbers, such as 1e3 or nan.
TEST(PrintOption, NumbersAreTakenUpToTheirBoundsAndNoFurther) {
    const struct {
        PrintOption option;
        std::vector<std::string> taken;
        std::vector<std::string> refused;
    } cases[] = {
        {PrintOption::copies, {"1", "9999"}, {"0", "10000", "2.5", "-1", "1e3", ""}},
        {PrintOption::dpi, {"1", "100000", "72.5", "file"}, {"0.99", "100001", "nan", "File"}},
        {PrintOption::scale, {"0.01", "100"}, {"0.009", "100.01", "inf"}},
        {PrintOption::gamma, {"0.1", "10"}, {"0.09", "10.01", "-inf", "x"}},
        {PrintOption::lpi, {"1", "216"}, {"0", "217", "8.5"}},
        {PrintOption::cpi, {"10", "12", "15"}, {"11", "9", "16", "12.0"}},
        {PrintOption::pageLength, {"11in", "1980", "0.001"}, {"0", "0mm", "101in"}},
        {PrintOption::marginTop, {"0", "36pt", "100in"}, {"36", "-1pt", "100.001in", "."}},
        {PrintOption::pages, {"1-3,7", "4-"}, {"0", "3-2", "1;2"}},
    };
    for (const auto& c : cases) {
        for (const std::string& value : c.taken) EXPECT_TRUE(set(c.option, value)) << value;
        for (const std::string& value : c.refused) EXPECT_FALSE(set(c.option, value)) << value;
    }
    // Being taken is not enough: these check that the value arrives in the right field and unit.
    // 36pt and 0.5in are the same margin, as 0.5 * 72 = 36.
    EXPECT_EQ(set(PrintOption::copies, "9999").value().copies, 9999);
    EXPECT_EQ(set(PrintOption::lpi, "216").value().text.page.linesPerInch, 216);
    EXPECT_EQ(set(PrintOption::marginTop, "36pt").value().text.page.topMarginPoints, 36u);
    EXPECT_EQ(set(PrintOption::marginTop, "0.5in").value().text.page.topMarginPoints, 36u);
    // Exact equality holds only if the text is parsed to the double nearest 0.1, the same one the
    // literal gives.
    EXPECT_EQ(set(PrintOption::gamma, "0.1").value().gamma, 0.1);
}

TEST(PrintOption, KeywordsAndWhatTheySet) {
    const auto fit = set(PrintOption::scaling, "fit");
    // ASSERT ends the test here on a refusal, since the next line dereferences the optional.
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->placement.scaling, host::Scaling::fit);
    // IPP's auto-fit is auto, in every front end.
    EXPECT_EQ(set(PrintOption::scaling, "auto-fit").value().placement.scaling,
              host::Scaling::automatic);
    // Keywords are matched by case: "fit" is taken and "Fit" is not.
    EXPECT_FALSE(set(PrintOption::scaling, "Fit"));
    EXPECT_EQ(set(PrintOption::render, "mixed").value().render, host::Render::mixed);
    EXPECT_FALSE(set(PrintOption::render, "Mixed")) << "the CUPS filter lowers the PPD's case";
    EXPECT_EQ(set(PrintOption::dither, "ordered").value().dither, image::DitherMethod::ordered);
    EXPECT_EQ(set(PrintOption::encoding, "IBM850").value().text.charset, host::TextCharset::cp850);
    EXPECT_FALSE(set(PrintOption::encoding, "koi8-r"));
    // A picture's own size, from the file or at a given density; a scale instead.
    EXPECT_EQ(set(PrintOption::dpi, "file").value().placement.sizing,
              host::PlacementOptions::Sizing::ownSize);
    // A density sets two fields, the way of sizing and the number. "file" above picks the same way
    // of sizing without giving a number.
    const auto dpi = set(PrintOption::dpi, "150");
    EXPECT_EQ(dpi->placement.sizing, host::PlacementOptions::Sizing::ownSize);
    EXPECT_EQ(dpi->placement.dpi, 150);
    const auto scale = set(PrintOption::scale, "2");
    EXPECT_EQ(scale->placement.sizing, host::PlacementOptions::Sizing::scaled);
    EXPECT_EQ(scale->placement.scale, 2);
    for (const char* yes : {"true", "yes", "on"}) {
        EXPECT_TRUE(set(PrintOption::justify, yes).value().text.justify) << yes;
    }
    for (const char* no : {"false", "no", "off"}) {
        // value() throws when the word is refused. Without it a refused "no" would look just like
        // a wrap that was switched off.
        EXPECT_FALSE(set(PrintOption::wrap, no).value().text.wrap) << no;
    }
    EXPECT_FALSE(set(PrintOption::fixedPitch, "maybe"));
    EXPECT_FALSE(set(PrintOption::fixedPitch, ""));
    // A number without a unit counts dots, held in thousandths: 1980 becomes 1980 * 1000 =
    // 1,980,000, and the 0.001 taken in the bounds test is a single thousandth.
    const auto length = set(PrintOption::pageLength, "1980");
    EXPECT_TRUE(length->pageLength->inDots);
    EXPECT_EQ(length->pageLength->dotThousandths, 1'980'000u);
}

TEST(PrintOption, MarginsAsCssGivesThemAndARefusalChangesNothing) {
    const struct {
        std::string value;
        // In the order of a list of four lengths. With two, the first goes to top and bottom and
        // the second to the sides, so "1in,0.5in" gives 72, 36, 72, 36.
        std::uint32_t top, right, bottom, left;
    } cases[] = {{"1in", 72, 72, 72, 72},
                 {"1in,0.5in", 72, 36, 72, 36},
                 {"1in,2in,3in,4in", 72, 144, 216, 288},
                 {"10mm,0", 28, 0, 28, 0}};  // 28.35 points
    for (const auto& c : cases) {
        const auto options = set(PrintOption::margins, c.value);
        ASSERT_TRUE(options) << c.value;
        const host::TextPageOptions& page = options->text.page;
        EXPECT_EQ(page.topMarginPoints, c.top) << c.value;
        EXPECT_EQ(page.rightMarginPoints, c.right) << c.value;
        EXPECT_EQ(page.bottomMarginPoints, c.bottom) << c.value;
        EXPECT_EQ(page.leftMarginPoints, c.left) << c.value;
    }
    // One set of options lives through all the refusals below; the helper set() starts afresh each
    // time and could not show that a refusal leaves them alone.
    host::PrintOptions options;
    std::string reason;
    ASSERT_TRUE(host::setPrintOption(options, PrintOption::margins, "1in", &reason));
    // Several of these begin with good lengths. A setter that stored each length as it read it
    // would be caught: "2in,3in,1ft,4in" would leave 3 * 72 = 216 on the right instead of 72.
    for (const char* bad : {"1in,2in,3in", "1in,", ",", "2in,3in,1ft,4in", "1in,2in,3in,4in,5in"}) {
        EXPECT_FALSE(host::setPrintOption(options, PrintOption::margins, bad, &reason)) << bad;
        EXPECT_EQ(options.text.page.leftMarginPoints, 72u) << bad;
        EXPECT_EQ(options.text.page.rightMarginPoints, 72u) << bad;
    }
    // This is the reason left by the last list in the loop, the one of five lengths, so the order
    // of that list matters here.
    EXPECT_EQ(reason,
              "give one length, two (top and bottom, then the sides) or four (top, right, bottom, "
              "left)");
    // Four lengths are a proper count, so the reason names the one that cannot be read and not the
    // number of them.
    EXPECT_FALSE(host::setPrintOption(options, PrintOption::margins, "2in,3in,1ft,4in", &reason));
    EXPECT_EQ(reason, "1ft: expected a length such as 11in, 297mm, 70mm or 36pt");
    EXPECT_FALSE(host::setPrintOption(options, PrintOption::copies, "0", &reason));
    // The name and value go in front of the reason, giving the form that the command line prints
    // after "pinprint: ".
    EXPECT_EQ(host::printOptionMessage("--copies", "0", reason),
              "--copies 0: give a whole number from 1 to 9999");
}

}  // namespace

// pdftopinprint run as CUPS runs it: a PDF printed through pinprint print's job with the
// profile of the queue's resolution, its pages as the PPD's pinprintRender choice says.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/cups/filter_runner.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/text_pdf.hpp"

namespace {

using testing_support::FilterCall;
using testing_support::runFilter;

// Fills the fields by name and leaves the others at their defaults: one copy, the input on
// standard input, no hook.
FilterCall pdfCall(const char* ppd, const std::string& input, const std::string& options) {
    FilterCall call;
    call.filter = "pdftopinprint";
    call.ppd = ppd;
    call.input = input;
    call.options = options;
    return call;
}

// The two pages are identical and measure 576 x 720 points, which is 8 x 10 in. Each holds drawing
// as well as text in two fonts, so that the render choices have both kinds of content to treat
// differently.
std::string twoPagePdf() {
    // The static initialiser runs once in a process, so later calls return the same path without
    // writing the file again.
    static const std::string path = [] {
        const std::string folder = testing_support::scratchDirectory("pdf-filter");
        testing_support::PdfTextPage page;
        page.drawing = "0 g 72 500 300 1 re f 72 300 40 40 re f";  // a rule and a square
        page.lines = {{"F1", 11, 72, 72, "Delivery note 17"}, {"F2", 11, 72, 90, "Total 3 boxes"}};
        testing_support::writeFile(folder + "/notes.pdf",
                                   testing_support::textPdf(576, 720, {page, page}));
        return folder + "/notes.pdf";
    }();
    return path;
}

// The command-line program is the reference: the filter must send the same bytes for the same PDF,
// not just a similar page.
TEST(PdfFilter, GraphicsPrintsAsPinprintPrintDoes) {
    const auto run = runFilter(pdfCall("pinprint-24pin.ppd", twoPagePdf(), ""));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto printed = testing_support::runPinprint("print " + twoPagePdf() + " -o -");
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(run.out, printed.out);
    EXPECT_NE(run.err.find("INFO: printing the PDF with profile lq-180"), std::string::npos);
    // One search string holds both lines, so the page reports must come in order with no other log
    // line between them.
    EXPECT_NE(run.err.find("PAGE: 1 1\nPAGE: 2 1\n"), std::string::npos) << run.err;
}

// Each filter run is compared by its bytes, either with the command line's --scaling or with
// another filter run on the same small page.
TEST(PdfFilter, PrintScalingSizesThePagesAsScalingDoes) {
    const std::string folder = testing_support::scratchDirectory("pdf-filter-scaling");
    testing_support::PdfTextPage page;
    page.drawing = "0 g 36 36 72 72 re f";
    testing_support::writeFile(folder + "/small.pdf",
                               testing_support::textPdf(288, 360, {page}));  // 4 x 5 in
    const auto fitted =
        runFilter(pdfCall("pinprint-24pin.ppd", folder + "/small.pdf", "print-scaling=fit"));
    ASSERT_EQ(fitted.exitCode, 0) << fitted.err;
    const auto printed =
        testing_support::runPinprint("print " + folder + "/small.pdf --scaling fit -o -");
    EXPECT_EQ(fitted.out, printed.out);
    // This run is the yardstick for the rest of the test: fit must differ from it, which shows
    // that the option has an effect on this page, while an unknown value and auto-fit must both
    // match it.
    const auto own = runFilter(pdfCall("pinprint-24pin.ppd", folder + "/small.pdf", ""));
    EXPECT_NE(own.out, fitted.out);
    const auto unknown =
        runFilter(pdfCall("pinprint-24pin.ppd", folder + "/small.pdf", "print-scaling=huge"));
    // A value that is not offered costs the job nothing but a warning: the pages still print, as
    // if the option had not been given.
    EXPECT_EQ(unknown.out, own.out);
    EXPECT_NE(unknown.err.find("WARNING: print-scaling=huge: choose auto, fit, fill or none; the "
                               "option is left out\n"),
              std::string::npos)
        << unknown.err;
    // IPP's auto-fit is auto, as the printer application takes it.
    const auto autoFit =
        runFilter(pdfCall("pinprint-24pin.ppd", folder + "/small.pdf", "print-scaling=auto-fit"));
    EXPECT_EQ(autoFit.out, own.out);
    EXPECT_EQ(autoFit.err.find("WARNING"), std::string::npos) << autoFit.err;
}

// The profile is read from the filter's log line, so the rows cover the choice of profile and not
// the printed bytes.
TEST(PdfFilter, TheProfileIsThatOfTheQueuesResolutionAndColourMode) {
    struct Case {
        const char* ppd;
        const char* options;
        const char* profile;
    };
    // The first two rows use the same colour PPD: ColorModel=Gray alone moves it from the colour
    // profile to the plain one. The third row changes only the resolution.
    for (const Case& c : {Case{"pinprint-24pin-colour.ppd", "", "lq-180-colour"},
                          Case{"pinprint-24pin-colour.ppd", "ColorModel=Gray", "lq-180"},
                          Case{"pinprint-24pin.ppd", "Resolution=360x180dpi", "lq-360"}}) {
        SCOPED_TRACE(std::string(c.ppd) + " " + c.options);
        const auto run = runFilter(pdfCall(c.ppd, twoPagePdf(), c.options));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // The line end is part of the match. Without it the expected lq-180 would also be found in
        // a log that names lq-180-colour, and the Gray row could pass with the wrong profile.
        EXPECT_NE(run.err.find(std::string("with profile ") + c.profile + "\n"), std::string::npos)
            << run.err;
    }
}

// The stream itself tells the modes apart: ESC * starts a bit image in ESC/P, and text sent as
// characters can be read in the output.
TEST(PdfFilter, TheRenderChoicePicksTextOrMixed) {
    struct Case {
        const char* options;
        bool bitImages;
        const char* log;
    };
    // Text sends no bit image although the page has a rule and a square; Mixed sends them as
    // graphics beside the text. Vector is not a choice, so it warns and still prints with bit
    // images.
    for (const Case& c : {Case{"pinprintRender=Text", false, "PAGE: 2 1"},
                          Case{"pinprintRender=Mixed", true, "PAGE: 2 1"},
                          Case{"pinprintRender=Vector", true,
                               "WARNING: pinprintRender=Vector: choose Graphics, Text or Mixed; "
                               "the option is left out\n"}}) {
        SCOPED_TRACE(c.options);
        const auto run = runFilter(pdfCall("pinprint-9pin.ppd", twoPagePdf(), c.options));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.find("\x1b*") != std::string::npos, c.bitImages);
        EXPECT_NE(run.err.find(c.log), std::string::npos) << run.err;
        // The Vector row is left out because its text is not expected as characters. In the other
        // two rows the word must stand in the stream as plain letters.
        if (std::string(c.options) != "pinprintRender=Vector") {
            EXPECT_NE(run.out.find("Delivery"), std::string::npos);
        }
    }
}

// The 24-pin PPD's pinprintTextQuality prints the text as --text-quality does; letter quality
// is its default, and a quality it does not offer is left out with a warning.
TEST(PdfFilter, TheTextQualityChoicePrintsAsTextQualityDoes) {
    struct Case {
        const char* options;
        const char* flags;  // of the pinprint print command that prints the same
        const char* warning;
    };
    // Each row pairs the queue's options with the flags that must give the same bytes. The Fine
    // row has no quality flag on its command line, since a refused quality must print like the
    // default.
    for (const Case& c :
         {Case{"pinprintRender=Mixed pinprintTextQuality=Draft",
               "--render mixed --text-quality draft", ""},
          Case{"pinprintRender=Mixed", "--render mixed", ""},
          Case{"pinprintRender=Text pinprintTextQuality=Fine", "--render text",
               "WARNING: pinprintTextQuality=Fine: choose Letter or Draft; the option is left "
               "out\n"}}) {
        SCOPED_TRACE(c.options);
        const auto run = runFilter(pdfCall("pinprint-24pin.ppd", twoPagePdf(), c.options));
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const auto printed = testing_support::runPinprint(std::string("print ") + c.flags + " " +
                                                          twoPagePdf() + " -o -");
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        EXPECT_EQ(run.out, printed.out);
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
    // 9-pin printers print their text in one quality: their PPDs offer no choice.
    for (const char* ppd : {"pinprint-24pin.ppd", "pinprint-24pin-wide.ppd",
                            "pinprint-24pin-colour.ppd", "pinprint-9pin.ppd"}) {
        // The PPD's default line serves as the sign that the choice is offered. The match runs to
        // the line end, so a default other than Letter would count as not offered.
        const bool offered =
            testing_support::readFile(testing_support::builtPpd(ppd))
                .find("*DefaultpinprintTextQuality: Letter\n") != std::string::npos;
        EXPECT_EQ(offered, std::string(ppd).starts_with("pinprint-24pin")) << ppd;
    }
}

// Twenty pages of dense graphics are more than the pipe holds, so the filter is still in the
// middle of the job when the signal reaches it.
TEST(PdfFilter, ACancelledJobEjectsThePageInProgressAndPrintsNoMore) {
    const std::string folder = testing_support::scratchDirectory("pdf-filter-cancel");
    testing_support::PdfTextPage page;
    page.drawing = "0.5 g 72 100 400 500 re f";  // a grey block: many passes of graphics
    page.lines = {{"F1", 11, 72, 72, "A page"}};
    testing_support::writeFile(folder + "/long.pdf",
                               testing_support::textPdf(576, 720, std::vector(20, page)));
    for (const char* render : {"pinprintRender=Graphics", "pinprintRender=Mixed"}) {
        SCOPED_TRACE(render);
        FilterCall call = pdfCall("pinprint-24pin.ppd", folder + "/long.pdf", render);
        // runFilter does not read the stream while this hook runs, so the pipe fills and the
        // filter stalls in its output. Signalling only then makes the cancel fall inside the job;
        // once the hook returns, runFilter reads on and the filter can finish the page and exit.
        call.whileRunning = [](pid_t filter, int stream) {
            testing_support::waitUntilTheStreamIsFull(stream);
            ::kill(filter, SIGTERM);
        };
        const auto cancelled = runFilter(call);
        // A cancel is a normal end for the filter: it handles SIGTERM and exits with 0. Death by
        // the signal would leave exitCode at -1.
        EXPECT_EQ(cancelled.exitCode, 0) << cancelled.err;
        EXPECT_NE(cancelled.err.find("INFO: cancelled"), std::string::npos) << cancelled.err;
        ASSERT_FALSE(cancelled.out.empty());
        // The form feed must be the very last byte, so nothing may follow the ejected page.
        EXPECT_EQ(cancelled.out.back(), '\f') << "the page in progress is ejected";
        // The whole document would need twenty form feeds, one for each page; fewer than ten shows
        // that the remaining pages were dropped.
        EXPECT_LT(std::count(cancelled.out.begin(), cancelled.out.end(), '\f'), 10);
    }
}

// The file has a valid header line but no PDF objects after it, so the failure has to come from
// reading its content. The job must end with 1 and an ERROR: line, not with a crash, which would
// give -1.
TEST(PdfFilter, ADamagedPdfFailsTheJob) {
    const std::string folder = testing_support::scratchDirectory("pdf-filter-bad");
    testing_support::writeFile(folder + "/bad.pdf", "%PDF-1.4\nnot a PDF at all");
    const auto run = runFilter(pdfCall("pinprint-24pin.ppd", folder + "/bad.pdf", ""));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("ERROR: "), std::string::npos) << run.err;
}

}  // namespace

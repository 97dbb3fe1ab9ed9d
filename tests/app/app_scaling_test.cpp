// print-scaling on a PDF job sizes its pages to the paper as `pinprint print --scaling`
// does; IPP's auto-fit is pinprint's auto.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/app/app_server.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/text_pdf.hpp"

namespace {

using testing_support::AppServer;
using testing_support::quoted;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::writeFile;

TEST(AppScaling, PrintScalingSizesAPdfPageAsPinprintPrintDoes) {
    AppServer server("scaling");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string dir = server.folder();
    // A legal page (14 in) is longer than the profile's 11 in paper, and a 3 in square
    // smaller than it: each scaling sizes one of them differently from the others.
    testing_support::PdfTextPage page;
    page.drawing = "0 g 36 36 144 1008 re f 300 900 200 100 re f";
    writeFile(dir + "/legal.pdf", testing_support::textPdf(612, 1008, {page}));
    writeFile(dir + "/small.pdf",
              testing_support::textPdf(216, 216, {{{}, "0 g 0 0 216 216 re f"}}));
    struct Case {
        const char* keyword;  // sent in the job
        const char* scaling;  // the pinprint print choice that prints the same
    };
    std::map<std::string, std::string> streams;
    for (const Case& c : {Case{"none", "none"}, Case{"fit", "fit"}, Case{"fill", "fill"},
                          Case{"auto", "auto"}, Case{"auto-fit", "auto"}}) {
        for (const std::string document : {"legal", "small"}) {
            SCOPED_TRACE(std::string(c.keyword) + " " + document);
            const std::string name = std::string(c.keyword) == "auto-fit" ? "autofit" : c.keyword;
            const std::string printer = name + "-" + document;
            const std::string device = dir + "/" + printer + ".prn";
            writeFile(device, "");
            ASSERT_TRUE(server.addPrinter(printer, "lq-180", "file://" + device));
            const int job = server.submit(printer, dir + "/" + document + ".pdf",
                                          std::string("ATTR keyword print-scaling ") + c.keyword);
            ASSERT_GT(job, 0) << server.log();
            ASSERT_TRUE(server.waitForJob(printer, job, "completed")) << server.log();
            const std::string expected = device + ".expected";
            ASSERT_EQ(runPinprint(std::string("print --scaling ") + c.scaling + " " +
                                  quoted(dir + "/" + document + ".pdf") + " --profile lq-180 -o " +
                                  quoted(expected))
                          .exitCode,
                      0);
            EXPECT_EQ(readFile(device), readFile(expected));
            streams[name + " " + document] = readFile(device);
        }
    }
    // The scalings differ where they should: a long page flows on under none only, a small
    // one grows under fit and fill only.
    EXPECT_NE(streams["none legal"], streams["auto legal"]);
    EXPECT_EQ(streams["fit legal"], streams["auto legal"]);
    EXPECT_NE(streams["fill legal"], streams["fit legal"]);
    EXPECT_EQ(streams["none small"], streams["auto small"]);
    EXPECT_NE(streams["fit small"], streams["auto small"]);
}

}  // namespace

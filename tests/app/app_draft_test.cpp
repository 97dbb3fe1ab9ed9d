// print-quality on a PDF job: draft prints its text in the printer's own fonts, in their draft
// quality, and the rest as graphics, as `pinprint print --render mixed --text-quality draft`
// does; normal and high print graphics.
#include <gtest/gtest.h>

#include "tests/app/app_server.hpp"
#include "tests/support/cli_runner.hpp"
#include "tests/support/text_pdf.hpp"

namespace {

using testing_support::AppServer;
using testing_support::quoted;
using testing_support::readFile;
using testing_support::runPinprint;
using testing_support::writeFile;

std::string touch(const std::string& path) {
    writeFile(path, "");
    return "file://" + path;
}

TEST(AppDraft, DraftPrintsAPdfsTextInThePrintersFonts) {
    AppServer server("draft");
    ASSERT_TRUE(server.started()) << server.log();
    const std::string dir = server.folder();
    testing_support::PdfTextPage page;
    page.drawing = "0 g 72 600 300 1 re f 72 400 40 40 re f";
    page.lines = {{"F1", 11, 72, 72, "Delivery note 17"}, {"F2", 11, 72, 90, "Total 3 boxes"}};
    writeFile(dir + "/note.pdf", testing_support::textPdf(576, 720, {page}));
    struct Case {
        const char* name;
        const char* attributes;
        const char* options;  // of the pinprint command that prints the same
    };
    for (const Case& c :
         {Case{"draft", "ATTR enum print-quality 3", "--render mixed --text-quality draft"},
          Case{"normal", "ATTR enum print-quality 4", ""},
          Case{"high", "ATTR enum print-quality 5", ""}}) {
        SCOPED_TRACE(c.name);
        const std::string device = dir + "/" + c.name + ".prn";
        ASSERT_TRUE(server.addPrinter(c.name, "lq-180", touch(device)));
        const int job = server.submit(c.name, dir + "/note.pdf", c.attributes);
        ASSERT_GT(job, 0) << server.log();
        ASSERT_TRUE(server.waitForJob(c.name, job, "completed")) << server.log();
        const std::string expected = dir + "/" + c.name + ".expected";
        ASSERT_EQ(runPinprint(std::string("print ") + c.options + " " + quoted(dir + "/note.pdf") +
                              " --profile lq-180 -o " + quoted(expected))
                      .exitCode,
                  0);
        EXPECT_EQ(readFile(device), readFile(expected));
        EXPECT_EQ(readFile(device).find("Delivery") != std::string::npos,
                  std::string(c.name) == "draft");
    }
}

}  // namespace

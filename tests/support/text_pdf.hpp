// Small PDFs of text for the tests: words in the standard fonts at known places, over any
// drawing, written with host::pdfFile. Text is WinAnsi (Latin-1 with the euro at 0x80).
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// The fonts every page offers: F1 Helvetica, F2 Helvetica-Bold, F3 Times-Roman,
// F4 Courier, F5 Times-Italic.
struct PdfLine {
    std::string font = "F1";
    double size = 12;
    double x = 72;         // points from the left edge
    double baseline = 72;  // points down from the top edge
    std::string text;      // WinAnsi bytes
};

struct PdfTextPage {
    std::vector<PdfLine> lines;
    std::string drawing;  // content operators drawn first ("0 g 10 10 100 1 re f")
};

std::string textPdf(double width, double height, const std::vector<PdfTextPage>& pages);

}  // namespace testing_support

/*
 * Builds a PDF as a list of object bodies and hands it to host::pdfFile. References between
 * objects are written as numbers worked out beforehand, an object's number being its place in the
 * list plus one. The order of the push_back calls is therefore part of the format: catalog, page
 * tree, fonts, then a page and its contents in turn.
 */
#include "tests/support/text_pdf.hpp"

#include <cstdio>

#include "host/print/pdf_file.hpp"

namespace testing_support {

namespace {

constexpr const char* kFonts[] = {"Helvetica", "Helvetica-Bold", "Times-Roman", "Courier",
                                  "Times-Italic"};
// Must equal the length of kFonts: it bounds the font loop and fixes the number of the first page
// object.
constexpr int kFontCount = 5;

// Fixed notation, because PDF numbers have no exponent form.
std::string number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// A PDF string: parentheses and backslashes escaped, the rest as it stands.
std::string pdfString(const std::string& text) {
    std::string out = "(";
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        out += c;
    }
    return out + ")";
}

}  // namespace

std::string textPdf(double width, double height, const std::vector<PdfTextPage>& pages) {
    // 1 catalog, 2 pages, 3..7 fonts, then a page and its contents for each page.
    std::vector<std::string> objects;
    // With five fonts this is 8, so page i is object 8 + 2i and its contents 9 + 2i: the second
    // page is 10, its contents 11.
    const int firstPage = 3 + kFontCount;
    std::string kids;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(firstPage + 2 * int(i)) + " 0 R ";
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages.size()) + " >>");
    std::string fonts;
    for (int f = 0; f < kFontCount; ++f) {
        objects.push_back(std::string("<< /Type /Font /Subtype /Type1 /BaseFont /") + kFonts[f] +
                          " /Encoding /WinAnsiEncoding >>");
        // One resource list, shared by every page: /F1 is object 3 and /F5 object 7.
        fonts += "/F" + std::to_string(f + 1) + " " + std::to_string(3 + f) + " 0 R ";
    }
    for (std::size_t i = 0; i < pages.size(); ++i) {
        // The drawing comes first so that the text is painted over it.
        std::string content = pages[i].drawing + "\n";
        for (const PdfLine& line : pages[i].lines) {
            // Tm sets an absolute position, so no line depends on the one before. PDF measures y
            // upwards from the bottom: on a page 792 high, a baseline of 72 is written as 720.
            content += "BT /" + line.font + " " + number(line.size) + " Tf 1 0 0 1 " +
                       number(line.x) + " " + number(height - line.baseline) + " Tm " +
                       pdfString(line.text) + " Tj ET\n";
        }
        objects.push_back("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(width) + " " +
                          number(height) + "] /Resources << /Font << " + fonts +
                          ">> >> /Contents " + std::to_string(firstPage + 2 * int(i) + 1) +
                          " 0 R >>");
        // The length covers `content` alone; the newline before endstream is not part of it.
        objects.push_back("<< /Length " + std::to_string(content.size()) + " >>\nstream\n" +
                          content + "\nendstream");
    }
    return host::pdfFile(objects);
}

}  // namespace testing_support

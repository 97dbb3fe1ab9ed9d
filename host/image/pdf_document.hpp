// PDF documents through poppler: its C++ interface opens them and finds their words, its
// core renders their pages with one Splash device for the whole document, so that fonts
// and glyphs are loaded once rather than on every page. A page is rendered at the
// resolution the printer needs, horizontal and vertical apart (so non-square dots need no
// resampling), in horizontal slices of a few rows: a page is never held whole.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/image/byte_source.hpp"
#include "host/image/row_reader.hpp"

class PDFDoc;
class SplashOutputDev;

namespace poppler {
class document;
}

namespace image {

// A word of a page's text as poppler finds it, in points from the page's top-left corner.
struct PdfWord {
    std::u32string text;
    double left = 0, top = 0, width = 0, height = 0;  // the box of its glyphs
    std::string fontName;                             // without a subset's "ABCDEF+" prefix
    double fontSize = 0;                              // points
    bool horizontal = true;                           // written left to right, upright
    // Each character's box, left and right edges, when poppler gives one a character.
    std::vector<double> glyphLefts, glyphRights;
};

// Whether a rendered page shows its text, or only its pictures and line art (for a page
// whose text the printer writes in its own fonts).
enum class PdfText : std::uint8_t { drawn, leftOut };

// A page's size as it shows, its rotation applied, in points (1/72 in).
struct PdfPageSize {
    double width = 0;
    double height = 0;
};

class PdfDocument {
  public:
    // Opens the PDF that `source` holds: a regular file is read by poppler itself, standard
    // input is held in memory (at most kMaxPdfInputBytes). Nothing and a one-line reason in
    // `error` for a file poppler cannot read, a PDF locked by a password or one without pages.
    static std::unique_ptr<PdfDocument> open(ByteSource& source, std::string* error);
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    int pageCount() const;
    // The size of page `index` (from 0); an empty `error` when within kMaxPdfPagePoints.
    PdfPageSize pageSize(int index, std::string* error) const;

    // Rows of page `index` rendered at `dpiX` × `dpiY`, `width` × `height` pixels from the
    // page's top-left corner, `sliceRows` rows rendered at a time. The document must outlive
    // the reader. Readers of several pages may be read in turns: a slice another reader
    // rendered over is rendered again.
    std::unique_ptr<RowReader> renderPage(int index, double dpiX, double dpiY, std::uint32_t width,
                                          std::uint32_t height, PixelKind kind,
                                          std::uint32_t sliceRows,
                                          PdfText text = PdfText::drawn) const;

    // The words of page `index` with their fonts (host/image/pdf_words.cpp); none for a
    // page that cannot be opened or holds no text.
    std::vector<PdfWord> words(int index) const;

    // The document's Splash devices, one for each kind of pixel, made on first use.
    struct Renderer;

  private:
    PdfDocument();

    // Destroyed from the last: the devices and the core's document before the C++
    // interface's one, which holds poppler's process-wide parameters that the core uses.
    std::string bytes_;  // the file when it came from standard input; poppler reads it here
    std::unique_ptr<poppler::document> document_;
    std::unique_ptr<PDFDoc> core_;
    std::unique_ptr<Renderer> renderer_;
};

}  // namespace image

#include "host/image/pdf_document.hpp"

#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <Stream.h>
#include <goo/GooString.h>
#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-page.h>
#include <splash/SplashBitmap.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "host/image/image_limits.hpp"

// poppler looks fonts up through fontconfig and keeps what it found for the life of the
// process, which LeakSanitizer reports at exit. Not our memory, and not a growing leak.
#if defined(__SANITIZE_ADDRESS__)
#define PINPRINT_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PINPRINT_LEAK_CHECKED 1
#endif
#endif
#ifdef PINPRINT_LEAK_CHECKED
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}
#endif

namespace image {

namespace {

// poppler reports through one process-wide function; its last message explains a document
// that cannot be opened. Rendering problems inside a page are repaired by poppler and are
// not reported.
std::string& lastPopplerMessage() {
    static std::string message;
    return message;
}

void keepPopplerMessage(const std::string& message, void*) {
    lastPopplerMessage() = message;
}

void quietPoppler() {
    static const bool installed = [] {
        poppler::set_debug_error_function(keepPopplerMessage, nullptr);
        return true;
    }();
    (void)installed;
}

// Splash would put every pixel of a page over the paper's colour when the page ends; with
// no paper colour it keeps the page's coverage instead, and the rows are put over white
// here, eight pixels at a time where they are all ink or all paper, as text and line art
// drawn crisp are. The blend is Splash's own, so the pixels are the ones it would give.
std::uint8_t overWhite(unsigned colour, unsigned alpha) {
    const unsigned blend = alpha * colour + (255u - alpha) * 255u;
    return static_cast<std::uint8_t>((blend + (blend >> 8) + 0x80) >> 8);
}

void greyOverWhite(const std::uint8_t* colour, const std::uint8_t* alpha, std::uint8_t* to,
                   std::uint32_t width) {
    std::uint32_t x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t cover;
        std::memcpy(&cover, alpha + x, sizeof cover);
        if (cover == ~std::uint64_t{0}) {
            std::memcpy(to + x, colour + x, 8);
        } else if (cover == 0) {
            std::memset(to + x, 255, 8);
        } else {
            for (std::uint32_t i = x; i < x + 8; ++i) to[i] = overWhite(colour[i], alpha[i]);
        }
    }
    for (; x < width; ++x) to[x] = overWhite(colour[x], alpha[x]);
}

void rgbOverWhite(const std::uint8_t* colour, const std::uint8_t* alpha, std::uint8_t* to,
                  std::uint32_t width) {
    for (std::uint32_t x = 0; x < width; ++x) {
        const unsigned cover = alpha[x];
        if (cover == 255) {
            std::memcpy(to + 3 * x, colour + 3 * x, 3);
        } else if (cover == 0) {
            std::memset(to + 3 * x, 255, 3);
        } else {
            for (unsigned c = 0; c < 3; ++c) to[3 * x + c] = overWhite(colour[3 * x + c], cover);
        }
    }
}

}  // namespace

struct PdfDocument::Renderer {
    // A device of its kind of pixel, started on the document, crisp and hinted; made once.
    SplashOutputDev& device(PDFDoc& document, PixelKind kind) {
        std::unique_ptr<SplashOutputDev>& device = kind == PixelKind::grey ? grey : rgb;
        if (!device) {
            // Text and line art are drawn crisp, without anti-aliasing: a dot prints or it
            // does not, and grey edges would only come out as stray dots of the dither.
            // Hinted glyphs keep their strokes on whole pixels. Pictures keep their greys.
            device = std::make_unique<SplashOutputDev>(
                kind == PixelKind::grey ? splashModeMono8 : splashModeRGB8, 1, false, nullptr);
            device->setFontAntialias(false);
            device->setVectorAntialias(false);
            device->setFreeTypeHinting(true, false);
            device->startDoc(&document);
        }
        return *device;
    }

    std::unique_ptr<SplashOutputDev> grey, rgb;
    // Counts the slices rendered, so that a reader knows whether its slice is still there.
    std::uint64_t slices = 0;
};

namespace {

class PdfPageRows : public RowReader {
  public:
    PdfPageRows(PDFDoc& document, PdfDocument::Renderer& renderer, int index, double dpiX,
                double dpiY, std::uint32_t width, std::uint32_t height, PixelKind kind,
                std::uint32_t sliceRows, PdfText text)
        : document_(document),
          renderer_(renderer),
          pageNumber_(index + 1),
          dpiX_(dpiX),
          dpiY_(dpiY),
          sliceRows_(std::max<std::uint32_t>(sliceRows, 1)),
          text_(text) {
        header_.width = width;
        header_.height = height;
        header_.kind = kind;
        header_.dpiX = dpiX;
        header_.dpiY = dpiY;
    }

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override;

  private:
    bool renderSlice(std::uint32_t top);

    PDFDoc& document_;
    PdfDocument::Renderer& renderer_;
    int pageNumber_;
    double dpiX_, dpiY_;
    std::uint32_t sliceRows_;
    PdfText text_;
    SplashBitmap* slice_ = nullptr;  // the device's; valid while renderer_.slices == sliceNumber_
    std::uint64_t sliceNumber_ = 0;
    std::uint32_t sliceTop_ = 0;
    std::uint32_t sliceHeight_ = 0;
};

bool PdfPageRows::renderSlice(std::uint32_t top) {
    sliceTop_ = top;
    sliceHeight_ = std::min(sliceRows_, header_.height - sliceTop_);
    if (pageNumber_ < 1 || pageNumber_ > document_.getNumPages() ||
        !document_.getPage(pageNumber_)) {
        return fail("page " + std::to_string(pageNumber_) + " cannot be opened");
    }
    SplashOutputDev& device = renderer_.device(document_, header_.kind);
    const bool leaveTextOut = text_ == PdfText::leftOut;
    device.setSkipText(leaveTextOut, leaveTextOut);
    document_.displayPageSlice(&device, pageNumber_, dpiX_, dpiY_, 0, false, true, false, 0,
                               static_cast<int>(sliceTop_), static_cast<int>(header_.width),
                               static_cast<int>(sliceHeight_));
    slice_ = device.getBitmap();
    sliceNumber_ = ++renderer_.slices;
    if (!slice_ || slice_->getWidth() != static_cast<int>(header_.width) ||
        slice_->getHeight() != static_cast<int>(sliceHeight_) || !slice_->getAlphaPtr()) {
        slice_ = nullptr;
        return fail("page " + std::to_string(pageNumber_) + " cannot be rendered");
    }
    return true;
}

bool PdfPageRows::decodeRow(std::span<std::uint8_t> row) {
    const std::uint32_t y = rowsRead();
    const bool within = sliceHeight_ != 0 && y >= sliceTop_ && y < sliceTop_ + sliceHeight_;
    if (!within) {
        if (!renderSlice(y)) return false;
    } else if (sliceNumber_ != renderer_.slices) {
        // Another page's reader has rendered since: this slice is gone from the device.
        if (!renderSlice(sliceTop_)) return false;
    }
    const std::size_t line = y - sliceTop_;
    const std::uint8_t* colour =
        slice_->getDataPtr() + line * static_cast<std::size_t>(slice_->getRowSize());
    const std::uint8_t* alpha = slice_->getAlphaPtr() + line * std::size_t{header_.width};
    if (header_.kind == PixelKind::grey) {
        greyOverWhite(colour, alpha, row.data(), header_.width);
    } else {
        rgbOverWhite(colour, alpha, row.data(), header_.width);
    }
    return true;
}

}  // namespace

std::unique_ptr<PdfDocument> PdfDocument::open(ByteSource& source, std::string* error) {
    quietPoppler();
    lastPopplerMessage().clear();
    std::unique_ptr<PdfDocument> pdf(new PdfDocument);
    if (!source.regularFilePath().empty()) {
        pdf->document_.reset(poppler::document::load_from_file(source.regularFilePath()));
    } else {
        if (!source.readRest(&pdf->bytes_, std::min<std::uint64_t>(kMaxPdfInputBytes, INT_MAX))) {
            *error = "a PDF on standard input may hold at most " +
                     std::to_string(kMaxPdfInputBytes) + " bytes";
            return nullptr;
        }
        if (!source.readError().empty()) {
            *error = "cannot be read: " + source.readError();
            return nullptr;
        }
        pdf->document_.reset(poppler::document::load_from_raw_data(
            pdf->bytes_.data(), static_cast<int>(pdf->bytes_.size())));
    }
    if (!pdf->document_) {
        const std::string& why = lastPopplerMessage();
        *error = "corrupt PDF" + (why.empty() ? std::string() : ": " + why);
        return nullptr;
    }
    if (pdf->document_->is_locked()) {
        *error = "the PDF is locked with a password";
        return nullptr;
    }
    if (pdf->document_->pages() <= 0) {
        *error = "the PDF has no pages";
        return nullptr;
    }
    // The core reads the same file or bytes again, for rendering.
    if (!source.regularFilePath().empty()) {
        pdf->core_ =
            std::make_unique<PDFDoc>(std::make_unique<GooString>(source.regularFilePath()));
    } else {
        pdf->core_ = std::make_unique<PDFDoc>(new MemStream(
            pdf->bytes_.data(), 0, static_cast<Goffset>(pdf->bytes_.size()), Object(objNull)));
    }
    if (!pdf->core_->isOk()) {
        const std::string& why = lastPopplerMessage();
        *error = "corrupt PDF" + (why.empty() ? std::string() : ": " + why);
        return nullptr;
    }
    return pdf;
}

PdfDocument::PdfDocument() : renderer_(std::make_unique<Renderer>()) {}

PdfDocument::~PdfDocument() = default;

int PdfDocument::pageCount() const {
    return document_->pages();
}

PdfPageSize PdfDocument::pageSize(int index, std::string* error) const {
    error->clear();
    const std::unique_ptr<poppler::page> page(document_->create_page(index));
    if (!page) {
        *error = "page " + std::to_string(index + 1) + " cannot be opened";
        return {};
    }
    const poppler::rectf box = page->page_rect(poppler::crop_box);
    PdfPageSize size{box.width(), box.height()};
    const poppler::page::orientation_enum turn = page->orientation();
    if (turn == poppler::page::landscape || turn == poppler::page::seascape) {
        std::swap(size.width, size.height);
    }
    if (!(size.width >= 1 && size.height >= 1 && size.width <= kMaxPdfPagePoints &&
          size.height <= kMaxPdfPagePoints)) {
        *error = "page " + std::to_string(index + 1) + " is " + std::to_string(int(size.width)) +
                 " x " + std::to_string(int(size.height)) + " points, outside 1 to " +
                 std::to_string(int(kMaxPdfPagePoints)) + " a side";
    }
    return size;
}

std::unique_ptr<RowReader> PdfDocument::renderPage(int index, double dpiX, double dpiY,
                                                   std::uint32_t width, std::uint32_t height,
                                                   PixelKind kind, std::uint32_t sliceRows,
                                                   PdfText text) const {
    return std::make_unique<PdfPageRows>(*core_, *renderer_, index, dpiX, dpiY, width, height, kind,
                                         sliceRows, text);
}

}  // namespace image

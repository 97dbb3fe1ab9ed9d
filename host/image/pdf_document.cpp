#include "host/image/pdf_document.hpp"

#include <poppler-document.h>
#include <poppler-global.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>

#include <algorithm>
#include <climits>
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

class PdfPageRows : public RowReader {
  public:
    PdfPageRows(const poppler::document& document, int index, double dpiX, double dpiY,
                std::uint32_t width, std::uint32_t height, PixelKind kind, std::uint32_t sliceRows)
        : page_(document.create_page(index)),
          dpiX_(dpiX),
          dpiY_(dpiY),
          sliceRows_(std::max<std::uint32_t>(sliceRows, 1)),
          pageNumber_(index + 1) {
        header_.width = width;
        header_.height = height;
        header_.kind = kind;
        header_.dpiX = dpiX;
        header_.dpiY = dpiY;
        // Text and line art are drawn crisp, without anti-aliasing: a dot prints or it does
        // not, and grey edges would only come out as stray dots of the dither. Hinted glyphs
        // keep their strokes on whole pixels. Pictures keep their greys.
        renderer_.set_render_hint(poppler::page_renderer::antialiasing, false);
        renderer_.set_render_hint(poppler::page_renderer::text_antialiasing, false);
        renderer_.set_render_hint(poppler::page_renderer::text_hinting, true);
        renderer_.set_image_format(kind == PixelKind::grey ? poppler::image::format_gray8
                                                           : poppler::image::format_bgr24);
    }

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override;

  private:
    bool renderSlice();

    std::unique_ptr<poppler::page> page_;
    poppler::page_renderer renderer_;
    double dpiX_, dpiY_;
    std::uint32_t sliceRows_;
    int pageNumber_;
    poppler::image slice_;
    std::uint32_t sliceTop_ = 0;
    std::uint32_t sliceHeight_ = 0;
};

bool PdfPageRows::renderSlice() {
    sliceTop_ = rowsRead();
    sliceHeight_ = std::min(sliceRows_, header_.height - sliceTop_);
    if (!page_) return fail("page " + std::to_string(pageNumber_) + " cannot be opened");
    slice_ = renderer_.render_page(page_.get(), dpiX_, dpiY_, 0, static_cast<int>(sliceTop_),
                                   static_cast<int>(header_.width), static_cast<int>(sliceHeight_));
    if (!slice_.is_valid() || slice_.width() != static_cast<int>(header_.width) ||
        slice_.height() != static_cast<int>(sliceHeight_)) {
        return fail("page " + std::to_string(pageNumber_) + " cannot be rendered");
    }
    return true;
}

bool PdfPageRows::decodeRow(std::span<std::uint8_t> row) {
    const std::uint32_t y = rowsRead();
    if (sliceHeight_ == 0 || y >= sliceTop_ + sliceHeight_) {
        if (!renderSlice()) return false;
    }
    const auto* source =
        reinterpret_cast<const std::uint8_t*>(slice_.const_data()) +
        std::size_t(y - sliceTop_) * static_cast<std::size_t>(slice_.bytes_per_row());
    if (header_.kind == PixelKind::grey) {
        std::memcpy(row.data(), source, header_.width);
    } else {
        for (std::uint32_t x = 0; x < header_.width; ++x) {
            row[3 * x] = source[3 * x + 2];
            row[3 * x + 1] = source[3 * x + 1];
            row[3 * x + 2] = source[3 * x];
        }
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
    return pdf;
}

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
                                                   PixelKind kind, std::uint32_t sliceRows) const {
    return std::make_unique<PdfPageRows>(*document_, index, dpiX, dpiY, width, height, kind,
                                         sliceRows);
}

}  // namespace image

// Renders every page of a PDF at 180 dpi in grey through one of the renderers Debian packages,
// as the print job asks for a page (whole, text and line art without anti-aliasing), so that
// bench/compare_pdf_renderers.py can time them as whole processes:
//   cpp      poppler's C++ interface, a new page renderer a page (its fonts loaded afresh)
//   splash8  poppler's core: one Splash device in 8-bit grey for the whole document
//   splash8a the same keeping its alpha, put over white here rather than by Splash
//   splash1  the same in 1 bit a pixel (Splash halftones what is grey)
//   cairo    poppler-glib onto a cairo image, anti-aliasing off
//
//   render_pdf_pages RENDERER FILE [PAGE OUT.pgm]
// With PAGE and OUT.pgm, that page (from 1) is also written as a grey PGM to compare.
#include <GlobalParams.h>
#include <PDFDoc.h>
#include <SplashOutputDev.h>
#include <cairo.h>
#include <goo/GooString.h>
#include <poppler-document.h>
#include <poppler-image.h>
#include <poppler-page-renderer.h>
#include <poppler-page.h>
#include <poppler.h>
#include <splash/SplashBitmap.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kDpi = 180;

struct Options {
    int keepPage = 0;
    std::string keepPath;
};

std::uint64_t checksum = 0;

// Takes a rendered page in grey, as the print job would read its rows.
void takePage(int page, const std::vector<std::uint8_t>& grey, int width, int height,
              const Options& options) {
    for (std::size_t i = 0; i < grey.size(); i += 64) checksum += grey[i];
    if (page != options.keepPage) return;
    FILE* out = std::fopen(options.keepPath.c_str(), "wb");
    if (!out) return;
    std::fprintf(out, "P5\n%d %d\n255\n", width, height);
    std::fwrite(grey.data(), 1, grey.size(), out);
    std::fclose(out);
}

int pixels(double points) {
    return static_cast<int>(std::ceil(points * kDpi / 72 - 1e-6));
}

bool renderCpp(const char* path, const Options& options) {
    std::unique_ptr<poppler::document> document(poppler::document::load_from_file(path));
    if (!document) return false;
    for (int index = 0; index < document->pages(); ++index) {
        std::unique_ptr<poppler::page> page(document->create_page(index));
        const poppler::rectf box = page->page_rect(poppler::crop_box);
        const int width = pixels(box.width()), height = pixels(box.height());
        poppler::page_renderer renderer;
        renderer.set_render_hint(poppler::page_renderer::antialiasing, false);
        renderer.set_render_hint(poppler::page_renderer::text_antialiasing, false);
        renderer.set_render_hint(poppler::page_renderer::text_hinting, true);
        renderer.set_image_format(poppler::image::format_gray8);
        const poppler::image image =
            renderer.render_page(page.get(), kDpi, kDpi, 0, 0, width, height);
        std::vector<std::uint8_t> grey(std::size_t(width) * height);
        for (int y = 0; y < height; ++y) {
            std::memcpy(grey.data() + std::size_t(y) * width,
                        image.const_data() + std::size_t(y) * image.bytes_per_row(), width);
        }
        takePage(index + 1, grey, width, height, options);
    }
    return true;
}

// Splash composites every pixel over the paper at the end of a page unless the device keeps
// its alpha (no paper colour): then we put the page over white ourselves, eight pixels at a
// time where they are all ink or all paper, as text and line art drawn crisp are.
void overWhite(const std::uint8_t* colour, const std::uint8_t* alpha, std::uint8_t* to, int width) {
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        std::uint64_t a;
        std::memcpy(&a, alpha + x, 8);
        if (a == ~std::uint64_t{0}) {
            std::memcpy(to + x, colour + x, 8);
        } else if (a == 0) {
            std::memset(to + x, 255, 8);
        } else {
            for (int i = x; i < x + 8; ++i) {
                const unsigned blend = alpha[i] * colour[i] + (255u - alpha[i]) * 255u;
                to[i] = static_cast<std::uint8_t>((blend + (blend >> 8) + 0x80) >> 8);
            }
        }
    }
    for (; x < width; ++x) {
        const unsigned blend = alpha[x] * colour[x] + (255u - alpha[x]) * 255u;
        to[x] = static_cast<std::uint8_t>((blend + (blend >> 8) + 0x80) >> 8);
    }
}

// Eight grey pixels for each byte of a 1-bit row (Splash's 1 bits are white).
void expandBits(const std::uint8_t* bits, std::uint8_t* to, int width) {
    static const auto table = [] {
        std::array<std::uint64_t, 256> t{};
        for (unsigned b = 0; b < 256; ++b) {
            for (int i = 0; i < 8; ++i) {
                if ((b >> (7 - i)) & 1) t[b] |= std::uint64_t{255} << (8 * i);
            }
        }
        return t;
    }();
    int x = 0;
    for (; x + 8 <= width; x += 8) std::memcpy(to + x, &table[bits[x >> 3]], 8);
    for (; x < width; ++x) to[x] = (bits[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
}

enum class SplashForm { mono8OverPaper, mono8KeptAlpha, mono1 };

bool renderSplash(const char* path, SplashForm form, const Options& options) {
    globalParams = std::make_unique<GlobalParams>();
    PDFDoc document(std::make_unique<GooString>(path));
    if (!document.isOk()) return false;
    SplashColor paper{255, 255, 255, 255};
    SplashOutputDev device(form == SplashForm::mono1 ? splashModeMono1 : splashModeMono8, 4, false,
                           form == SplashForm::mono8KeptAlpha ? nullptr : paper);
    device.setFontAntialias(false);
    device.setVectorAntialias(false);
    device.setFreeTypeHinting(true, false);
    device.startDoc(&document);
    for (int page = 1; page <= document.getNumPages(); ++page) {
        const int width = pixels(document.getPageCropWidth(page));
        const int height = pixels(document.getPageCropHeight(page));
        document.displayPageSlice(&device, page, kDpi, kDpi, 0, false, true, false, 0, 0, width,
                                  height);
        SplashBitmap* bitmap = device.getBitmap();
        std::vector<std::uint8_t> grey(std::size_t(width) * height);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* row = bitmap->getDataPtr() + std::size_t(y) * bitmap->getRowSize();
            std::uint8_t* to = grey.data() + std::size_t(y) * width;
            switch (form) {
                case SplashForm::mono1:
                    expandBits(row, to, width);
                    break;
                case SplashForm::mono8KeptAlpha:
                    overWhite(row, bitmap->getAlphaPtr() + std::size_t(y) * bitmap->getWidth(), to,
                              width);
                    break;
                case SplashForm::mono8OverPaper:
                    std::memcpy(to, row, width);
                    break;
            }
        }
        takePage(page, grey, width, height, options);
    }
    return true;
}

bool renderCairo(const char* path, const Options& options) {
    GError* error = nullptr;
    char* absolute = realpath(path, nullptr);
    if (!absolute) return false;
    char* uri = g_filename_to_uri(absolute, nullptr, &error);
    std::free(absolute);
    if (!uri) return false;
    PopplerDocument* document = poppler_document_new_from_file(uri, nullptr, &error);
    g_free(uri);
    if (!document) return false;
    cairo_font_options_t* fonts = cairo_font_options_create();
    cairo_font_options_set_antialias(fonts, CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(fonts, CAIRO_HINT_STYLE_FULL);
    for (int index = 0; index < poppler_document_get_n_pages(document); ++index) {
        PopplerPage* page = poppler_document_get_page(document, index);
        double pointsWide = 0, pointsHigh = 0;
        poppler_page_get_size(page, &pointsWide, &pointsHigh);
        const int width = pixels(pointsWide), height = pixels(pointsHigh);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        cairo_t* context = cairo_create(surface);
        cairo_set_source_rgb(context, 1, 1, 1);
        cairo_paint(context);
        cairo_scale(context, kDpi / 72, kDpi / 72);
        cairo_set_antialias(context, CAIRO_ANTIALIAS_NONE);
        cairo_set_font_options(context, fonts);
        poppler_page_render_for_printing(page, context);
        cairo_destroy(context);
        cairo_surface_flush(surface);
        const unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        std::vector<std::uint8_t> grey(std::size_t(width) * height);
        for (int y = 0; y < height; ++y) {
            const auto* row =
                reinterpret_cast<const std::uint32_t*>(data + std::size_t(y) * stride);
            std::uint8_t* to = grey.data() + std::size_t(y) * width;
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = row[x] & 0xFFFFFF;
                to[x] = p == 0xFFFFFF ? 255
                        : p == 0
                            ? 0
                            : static_cast<std::uint8_t>(
                                  ((p >> 16) * 77 + ((p >> 8) & 255) * 150 + (p & 255) * 29) >> 8);
            }
        }
        cairo_surface_destroy(surface);
        g_object_unref(page);
        takePage(index + 1, grey, width, height, options);
    }
    cairo_font_options_destroy(fonts);
    g_object_unref(document);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(
            stderr,
            "usage: render_pdf_pages cpp|splash8|splash8a|splash1|cairo FILE [PAGE OUT.pgm]\n");
        return 2;
    }
    Options options;
    if (argc == 5) {
        options.keepPage = std::atoi(argv[3]);
        options.keepPath = argv[4];
    }
    const std::string renderer = argv[1];
    bool done = false;
    if (renderer == "cpp") {
        done = renderCpp(argv[2], options);
    } else if (renderer == "splash8") {
        done = renderSplash(argv[2], SplashForm::mono8OverPaper, options);
    } else if (renderer == "splash8a") {
        done = renderSplash(argv[2], SplashForm::mono8KeptAlpha, options);
    } else if (renderer == "splash1") {
        done = renderSplash(argv[2], SplashForm::mono1, options);
    } else if (renderer == "cairo") {
        done = renderCairo(argv[2], options);
    } else {
        std::fprintf(stderr, "render_pdf_pages: no renderer %s\n", renderer.c_str());
        return 2;
    }
    if (!done) {
        std::fprintf(stderr, "render_pdf_pages: cannot render %s\n", argv[2]);
        return 2;
    }
    return checksum == 0xFFFFFFFFFFFFFFFF ? 1 : 0;
}

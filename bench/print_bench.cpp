// The print job: pages per second of a photo-like A4 PNG and of a text PDF page at 360 x 180
// dpi, in mono and in four colours, through the real module to /dev/null (12 in pages, so
// that A4 fills one); and the two ways a
// raster page could draw its strips, one pattern fill per colour value (what RasterPage
// does) against a span per run of one colour, on a dithered photo and on text.
#include <benchmark/benchmark.h>
#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "bench/support/module_host.hpp"
#include "host/image/colour_separation.hpp"
#include "host/job/job_runner.hpp"
#include "host/job/page_job.hpp"
#include "host/print/pdf_file.hpp"
#include "host/print/print_job.hpp"
#include "host/profile/profile.hpp"
#include "host/raster/raster_page.hpp"

namespace {

// Measures single-page print jobs and compares two ways of drawing a raster page. photoPage and
// textPage generate a PNG or PDF in memory and hand it to printInput, which prints it through a
// new JobRunner in each iteration. drawStrips skips the file decoding: it prints ready-made colour
// pixels from colourPage either through RasterPage or through SpanPage. The random generators have
// fixed seeds, so runs can be compared.
constexpr unsigned kA4Width = 2480, kA4Height = 3508;  // 300 dpi

// libpng calls this for each piece of output; the io pointer is the string that photoPng passed to
// png_set_write_fn.
void appendPng(png_structp png, png_bytep data, std::size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), length);
}

// A4 at 300 dpi, like a photograph: smooth shades in every colour, edges and grain.
const std::string& photoPng() {
    // Encoded on the first call only and then shared by the mono and colour benchmarks. The work
    // falls outside the timed loop, since photoPage needs the result before it can call
    // printInput.
    static const std::string file = [] {
        std::string out;
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        png_set_write_fn(png, &out, appendPng, nullptr);
        png_set_IHDR(png, info, kA4Width, kA4Height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::mt19937 random(1);
        std::uniform_int_distribution<int> grain(-12, 12);
        std::vector<std::uint8_t> row(kA4Width * 3);
        for (unsigned y = 0; y < kA4Height; ++y) {
            for (unsigned x = 0; x < kA4Width; ++x) {
                // u and v run from 0 to just under 1 across and down the page. The third channel
                // switches between two shades in squares of 300 pixels, which gives the hard
                // edges.
                const double u = x / double(kA4Width), v = y / double(kA4Height);
                const double shade[3] = {0.5 + 0.5 * std::sin(6 * u + 2 * v),
                                         0.5 + 0.5 * std::cos(4 * v - 3 * u),
                                         (x / 300 + y / 300) % 2 ? 0.8 * v : 0.3 + 0.6 * u};
                for (int c = 0; c < 3; ++c) {
                    // Grain can push a shade out of range: 255 + 12 = 267 is cut to 255 and 0 - 12
                    // to 0, where a bare cast would wrap round.
                    row[3 * x + c] = static_cast<std::uint8_t>(
                        std::clamp(int(255 * shade[c]) + grain(random), 0, 255));
                }
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, info);
        png_destroy_write_struct(&png, &info);
        return out;
    }();
    return file;
}

// An A4 page of 60 lines of 10-point text, as word processors make them.
std::string textPdf() {
    // 12 TL sets the line step, and the ' operator moves down one step before it shows its text.
    // Sixty lines from 790 therefore end at 790 - 60 × 12 = 70, still on the page.
    std::string page = "BT /F1 10 Tf 12 TL 56 790 Td\n";
    const char* words[] = {"dot", "matrix", "printers", "print", "every", "column", "of",
                           "a",   "pass",   "in",       "one",   "sweep", "the",    "head"};
    std::mt19937 random(3);
    for (int line = 0; line < 60; ++line) {
        std::string text;
        while (text.size() < 90) text += std::string(words[random() % 14]) + " ";
        // The words hold no brackets or backslashes, so the PDF string needs no escaping.
        page += "(" + text + ") '\n";
    }
    page += "ET\n";
    // References such as 5 0 R count the objects from 1 in this order, so moving an entry means
    // renumbering them. Length covers the page text alone, without the line breaks that stream and
    // endstream add around it.
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R "
        ">> >> /Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman >>",
        "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream"};
    return host::pdfFile(objects);
}

// lq-360, or a four-colour profile at 360 x 180 dpi made from lq-180-colour.
std::string profileFor(bool colour) {
    if (!colour) return "lq-360";
    static const std::string path = [] {
        std::ifstream in(host::resolveProfilePath("lq-180-colour"));
        std::stringstream text;
        text << in.rdbuf();
        std::string profile = text.str();
        // Replaces every occurrence and goes on after the inserted text, so a replacement is not
        // searched again. Text that is not found changes nothing and gives no error.
        auto replace = [&](const std::string& from, const std::string& to) {
            for (std::size_t at = profile.find(from); at != std::string::npos;
                 at = profile.find(from, at + to.size())) {
                profile.replace(at, from.size(), to);
            }
        };
        // The three edits belong together: twice the dots per inch needs twice the width, 2880 /
        // 360 = 8 in as before, and the ESC * command needs the mode for 360 dpi, 0x28 or 40.
        replace("resolution = [180, 180]", "resolution = [360, 180]");
        replace("width = 1440", "width = 2880");
        replace("1B 2A 27 00 00", "1B 2A 28 00 00");
        // The process number keeps benchmarks that run at the same time from writing to one file.
        const std::string file =
            "/tmp/pinprint-bench-lq-360-colour-" + std::to_string(getpid()) + ".toml";
        // The temporary stream closes at the end of this statement, so the profile is complete
        // before its path is returned.
        std::ofstream(file) << profile;
        return file;
    }();
    return path;
}

void printInput(benchmark::State& state, const std::string& bytes, bool colour) {
    host::PrintOptions options;
    options.files.push_back({"bench input", bytes});
    // A4 fills 8 in of width 11.3 in long: on 12 in fanfold it is one page.
    std::string error;
    options.pageLength = host::parsePageLength("12in", &error);
    for (auto _ : state) {
        // The runner is built inside the loop, so each iteration is a whole job with its setup,
        // and the peak below belongs to one job.
        host::JobRunnerOptions runnerOptions;
        runnerOptions.profile = profileFor(colour);
        runnerOptions.output = "/dev/null";
        runnerOptions.modulePath = PINPRINT_MODULE_PATH;
        host::JobRunner runner(runnerOptions);
        const host::JobReport report = host::printPictures(runner, options);
        if (report.outcome.kind != host::JobOutcome::Kind::done) {
            state.SkipWithError(report.outcome.message.c_str());
            return;
        }
        state.counters["peak_host_bytes"] = runner.host().memory().peakUsed();
    }
    // Each iteration prints one page, hence the 1.
    state.counters["pages/s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

void photoPage(benchmark::State& state, bool colour) {
    printInput(state, photoPng(), colour);
}
void textPage(benchmark::State& state, bool colour) {
    printInput(state, textPdf(), colour);
}

// The other way: one drawHSpan for every run of one colour in every row.
class SpanPage : public host::PageSource {
  public:
    // Keeps a reference to rows, which must outlive the page, and one row buffer that all strips
    // reuse.
    SpanPage(host::ColourRows& rows, std::uint16_t width, std::uint32_t height)
        : rows_(rows), width_(width), height_(height), row_(width) {}
    std::uint16_t widthDots() const override { return width_; }
    std::uint32_t heightRows() const override { return height_; }
    void drawStrip(host::DeviceOps& ops, std::uint16_t top, std::uint16_t rows) override {
        // The last strip may reach past the page, so it is cut at height_.
        for (std::uint32_t y = top; y < std::min<std::uint32_t>(top + rows, height_); ++y) {
            // next takes no row number, it just gives the following row. Strips therefore have to
            // be drawn from top to bottom, each row once, or colours land at the wrong y.
            rows_.next(row_);
            for (std::uint32_t x = 0; x < width_;) {
                // Starting at x + 1 makes every run at least one dot long, so the loop moves on.
                // For 0 0 8 8 8 0 the second run has x = 2 and end = 5, and becomes a span of 3
                // dots in colour 8.
                std::uint32_t end = x + 1;
                while (end < width_ && row_[end] == row_[x]) ++end;
                // Colour 0 is left undrawn, so blank runs cost no call.
                if (row_[x] != 0) {
                    ops.hspan(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y),
                              static_cast<std::uint16_t>(end - x), row_[x]);
                }
                x = end;
            }
        }
    }

  private:
    host::ColourRows& rows_;
    std::uint16_t width_;
    std::uint32_t height_;
    std::vector<std::uint8_t> row_;
};

// A page of 4-bit colours: the photo dithered in four colours, or bilevel text.
std::vector<std::uint8_t> colourPage(bool photo, std::uint32_t width, std::uint32_t height) {
    std::vector<std::uint8_t> pixels(std::size_t{width} * height, 0);
    // Floyd-Steinberg carries errors down to the next row, so one halftoner has to see the rows in
    // order.
    image::Halftoner halftoner({image::DitherMethod::floydSteinberg, 1.0, true}, width);
    std::vector<std::uint8_t> rgb(std::size_t{width} * 3);
    std::mt19937 random(9);
    for (std::uint32_t y = 0; y < height; ++y) {
        std::span<std::uint8_t> row(&pixels[std::size_t{y} * width], width);
        if (photo) {
            for (std::uint32_t x = 0; x < width; ++x) {
                rgb[3 * x] = static_cast<std::uint8_t>(128 + 127 * std::sin(x / 90.0));
                rgb[3 * x + 1] = static_cast<std::uint8_t>(128 + 127 * std::cos(y / 70.0));
                // At 1440 × 1968 the sum reaches 3406, and 3406 / 12 = 283 wraps to 27. The jump
                // at x + y = 3072 puts a hard edge near the bottom right corner.
                rgb[3 * x + 2] = static_cast<std::uint8_t>((x + y) / 12);
            }
            halftoner.row(rgb, image::PixelKind::rgb, row);
        } else if (y % 30 < 20) {
            // Written as x + 90 < width because width - 90 would wrap for a narrower page, both
            // being unsigned.
            for (std::uint32_t x = 90; x + 90 < width; ++x) {
                // Of every 160 columns the last 40 stay blank as a word gap, and three quarters of
                // the other dots are set.
                if ((x / 40) % 4 != 3 && random() % 4 != 0) row[x] = 8;
            }
        }
    }
    return pixels;
}

void drawStrips(benchmark::State& state, bool photo, bool patterns) {
    host::ProfileError profileError;
    const auto profile = host::loadProfileValue("lq-180-colour", &profileError);
    const std::uint32_t width = profile->width, height = 1968;
    // Built once before the loop, so dithering is not part of the measured time.
    const std::vector<std::uint8_t> pixels = colourPage(photo, width, height);
    for (auto _ : state) {
        bench::ModuleHost run;
        host::PageJob job(run.host, *profile, {});
        // Reading uses the rows up, so each iteration starts with a new reader at the top. Both
        // pages below share it, and only one of them is printed.
        bench::StoredRows rows(pixels, width);
        host::RasterCanvas canvas(run.host, *profile);
        host::RasterPage raster(canvas, rows, static_cast<std::uint16_t>(width), height);
        SpanPage spans(rows, static_cast<std::uint16_t>(width), height);
        const host::JobOutcome outcome =
            patterns ? job.print(raster) : job.print(static_cast<host::PageSource&>(spans));
        if (outcome.kind != host::JobOutcome::Kind::done) {
            state.SkipWithError(outcome.message.c_str());
            return;
        }
    }
    state.counters["pages/s"] =
        benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// The last argument selects colour; mono and colour print the same input.
BENCHMARK_CAPTURE(photoPage, mono_360x180, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(photoPage, colour_360x180, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textPage, mono_360x180, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(textPage, colour_360x180, true)->Unit(benchmark::kMillisecond);
// The arguments are photo, then patterns. Compare the two photo lines with each other and the two
// text lines with each other, as only the way of drawing differs within a pair.
BENCHMARK_CAPTURE(drawStrips, photo_patterns, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawStrips, photo_spans, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawStrips, text_patterns, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(drawStrips, text_spans, false, false)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// Fuzz target for the whole print job: any bytes as a picture or a PDF, sniffed, placed,
// halftoned and printed through the job runner and the module's shared library to the null
// device, as `pinprint print` does. The last byte picks: bit 0 a four-colour 24-pin printer
// (else a 9-pin one), bit 1 two dots a pixel (else one), bits 2-3 the dither, bit 4
// continuous forms of 1 inch. Pictures above 2^18 pixels and PDF pages above 4 inches a
// side are only opened, as printing them is slow by design, not wrong. The job ends done or
// refusing the input in one line, and never holds host memory at its end.
#include <dlfcn.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_host.hpp"
#include "host/image/input_file.hpp"
#include "host/print/print_job.hpp"
#include "host/runtime/module_loader.hpp"

namespace {

using fuzz::check;

constexpr std::uint64_t kMostPixelsPrinted = 1u << 18;
constexpr double kMostPdfPoints = 4 * 72;

bool oneLine(const std::string& text) {
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

// Whether the input is small enough to print quickly; anything that does not open is, as
// the job refuses it at once.
bool smallEnough(const std::string& bytes) {
    std::string error;
    auto file = image::InputFile::fromBytes("input", bytes, image::PageRanges{}, &error);
    image::Picture first;
    if (!file || !file->next(&first, &error)) return true;
    if (first.pdf) {
        return first.pdfSize.width <= kMostPdfPoints && first.pdfSize.height <= kMostPdfPoints;
    }
    const image::ImageHeader& header = first.pixels->header();
    return std::uint64_t{header.width} * header.height <= kMostPixelsPrinted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each job loads the module's shared library and lets it go; held here, it stays mapped,
    // with the coverage counters libFuzzer reads after every run.
    static void* const module =
        ::dlopen(host::defaultModulePath().c_str(), RTLD_NOW | RTLD_NODELETE);
    check(module != nullptr, "the module's shared library loads");
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    const std::string bytes(reinterpret_cast<const char*>(data), size - 1);
    if (!smallEnough(bytes)) return 0;

    host::JobRunnerOptions runnerOptions;
    runnerOptions.profile = choice & 1 ? "lq-180-colour" : "fx-120";
    runnerOptions.device = "/dev/null";
    host::JobRunner runner(runnerOptions);
    host::PrintOptions options;
    options.files.push_back({"fuzz.input", bytes});
    std::string error;
    options.pdfPages = *image::PageRanges::parse("1", &error);
    options.placement.sizing = host::PlacementOptions::Sizing::scaled;
    options.placement.scale = choice & 2 ? 2 : 1;
    if (choice & 32) {
        // Sized to the paper instead, filled and cut at times.
        const host::Scaling scalings[] = {host::Scaling::automatic, host::Scaling::fit,
                                          host::Scaling::fill, host::Scaling::none};
        options.placement.sizing = host::PlacementOptions::Sizing::fitWidth;
        options.placement.scaling = scalings[(choice >> 6) & 3];
    }
    const image::DitherMethod dithers[] = {
        image::DitherMethod::floydSteinberg, image::DitherMethod::ordered,
        image::DitherMethod::threshold, image::DitherMethod::floydSteinberg};
    options.dither = dithers[(choice >> 2) & 3];
    if (choice & 16) options.pageLength = host::PageLength{host::kNanometresPerInch};

    const host::JobReport report = host::printPictures(runner, options);
    const host::JobOutcome::Kind kind = report.outcome.kind;
    check(kind == host::JobOutcome::Kind::done || kind == host::JobOutcome::Kind::badInput,
          "a picture prints or is refused");
    if (kind != host::JobOutcome::Kind::done) {
        check(oneLine(report.outcome.message), "a refusal is one line");
    }
    for (const std::string& warning : report.warnings) {
        check(oneLine(warning), "a warning is one line");
    }
    check(runner.host().memory().held().none(), "the job gives back all host memory");
    return 0;
}

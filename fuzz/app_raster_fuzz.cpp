// Fuzz target for the printer application's worker: any raster records on its input (page
// headers, lines, page ends) through the worker's whole raster job, or any document as a
// client sends it as application/octet-stream, told by its first bytes as the printer
// application tells it and printed by the worker's picture and PDF or text job; through the
// job runner and the module's shared library, the printer stream going to the null device.
// The last byte picks the printer (modulo 3: a 9-pin one at 120 x 72 dpi, a 24-pin one at
// 180 x 180, or a four-colour one) and the path (its third, even: raster records; odd: a
// document). The job ends done or refusing the input in one line. Inputs whose pages hold
// more than 2^21 dots are only walked, and documents stopped after a few strips: printing
// them is slow by design, not wrong.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/document_kind.hpp"
#include "app/worker/worker_jobs.hpp"
#include "app/worker_protocol.hpp"
#include "fuzz/fuzz_host.hpp"
#include "host/runtime/module_loader.hpp"

namespace {

using fuzz::check;

constexpr std::uint64_t kMostDotsPrinted = 1u << 21;
constexpr std::uint64_t kWidestPrinter = 1440;
// Passes a document may print before it is stopped, as a cancelled job is.
constexpr int kMostDocumentPasses = 64;

bool oneLine(const std::string& text) {
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

std::uint32_t word(const std::uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | std::uint32_t{bytes[3]} << 24;
}

// The dots the input's pages would print, walking the records as the worker reads them.
std::uint64_t dotsOfPages(const std::uint8_t* data, std::size_t size) {
    std::uint64_t dots = 0;
    std::uint32_t bytesPerLine = 0;
    for (std::size_t at = 0; at < size;) {
        const std::uint8_t tag = data[at++];
        if (tag == app::kPageTag && size - at >= app::kPageHeaderBytes) {
            const std::uint64_t width =
                std::min<std::uint64_t>(word(data + at + 20), kWidestPrinter);
            dots += width * word(data + at + 4);
            bytesPerLine = word(data + at + 8);
            at += app::kPageHeaderBytes;
        } else if (tag == app::kLineTag) {
            at += std::min<std::size_t>(bytesPerLine, size - at);
        } else if (tag != app::kEndPageTag) {
            break;
        }
    }
    return dots;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Each job loads the module's shared library and lets it go; held here, it stays mapped,
    // with the coverage counters libFuzzer reads after every run. The printer stream is the
    // worker's standard output: the null device here.
    static void* const module = [] {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        check(null >= 0 && ::dup2(null, STDOUT_FILENO) == STDOUT_FILENO, "stdout goes nowhere");
        ::close(null);
        return ::dlopen(host::defaultModulePath().c_str(), RTLD_NOW | RTLD_NODELETE);
    }();
    check(module != nullptr, "the module's shared library loads");
    if (size == 0) return 0;
    const std::uint8_t choice = data[size - 1];
    const bool document = choice / 3 % 2 == 1;
    if (!document && dotsOfPages(data, size - 1) > kMostDotsPrinted) return 0;

    const int fd = ::memfd_create("records", 0);
    if (fd < 0) return 0;
    for (std::size_t done = 0; done < size - 1;) {
        const ssize_t wrote = ::write(fd, data + done, size - 1 - done);
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    ::lseek(fd, 0, SEEK_SET);
    const char* const profiles[] = {"fx-120", "lq-180", "lq-180-colour"};
    const char* const profile = profiles[choice % 3];
    host::JobReport report;
    if (!document) {
        report = app::runRasterJob(profile, fd);
    } else {
        const app::DocumentKind kind = app::documentKind(
            std::span<const std::uint8_t>(data, std::min(size - 1, app::kKindBytes)));
        if (kind == app::DocumentKind::unknown || size == 1) {
            ::close(fd);
            return 0;  // refused by the printer application before any worker starts
        }
        if (kind == app::DocumentKind::text) {
            report = app::runTextJob(profile, fd);
        } else {
            int asked = 0;
            host::PrintOptions options;
            options.stopRequested = [&asked] { return ++asked > kMostDocumentPasses; };
            report = app::runPrintJob(profile, fd, options);
        }
    }
    ::close(fd);

    const host::JobOutcome::Kind kind = report.outcome.kind;
    check(kind == host::JobOutcome::Kind::done || kind == host::JobOutcome::Kind::badInput,
          "raster records and documents print or are refused");
    if (kind != host::JobOutcome::Kind::done) {
        check(oneLine(report.outcome.message), "a refusal is one line");
    }
    for (const std::string& warning : report.warnings) {
        check(oneLine(warning), "a warning is one line");
        check(warning.find("of host memory") == std::string::npos, "the job gives back memory");
    }
    return 0;
}

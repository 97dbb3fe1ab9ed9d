#include "app/document_formats.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/document_kind.hpp"
#include "app/worker_protocol.hpp"
#include "app/worker_run.hpp"

namespace app {

namespace {

// What a filter's data says about the document: its declared format.
enum class Declared { text, picture, octetStream };

// The worker's options of a job's IPP attributes, in the forms `pinprint print` takes: the
// copies of any document, and for a picture or PDF its page-ranges, print-scaling and
// print-quality.
std::vector<std::string> workerArguments(pappl_job_t* job, bool text) {
    std::vector<std::string> arguments;
    if (ipp_attribute_t* copies = papplJobGetAttribute(job, "copies")) {
        const int count = std::clamp(ippGetInteger(copies, 0), 1, kMaxCopies);
        arguments.insert(arguments.end(), {"--copies", std::to_string(count)});
    }
    if (text) return arguments;
    // PAPPL takes one range (it refuses a job with more).
    if (ipp_attribute_t* ranges = papplJobGetAttribute(job, "page-ranges")) {
        int last = 0;
        const int first = ippGetRange(ranges, 0, &last);
        arguments.insert(arguments.end(),
                         {"--pages", std::to_string(first) + "-" + std::to_string(last)});
    }
    // print-scaling sizes a page to the paper as pinprint print's --scaling does (auto-fit is
    // its auto); PAPPL has checked the keyword against the five IPP knows.
    if (ipp_attribute_t* scaling = papplJobGetAttribute(job, "print-scaling")) {
        if (const char* keyword = ippGetString(scaling, 0, nullptr)) {
            arguments.insert(arguments.end(), {"--scaling", keyword});
        }
    }
    // Draft prints a PDF's text in the printer's own fonts, in their draft quality, and the
    // rest as graphics.
    if (ipp_attribute_t* quality = papplJobGetAttribute(job, "print-quality");
        quality != nullptr && ippGetInteger(quality, 0) == IPP_QUALITY_DRAFT) {
        arguments.insert(arguments.end(), {"--render", "mixed", "--text-quality", "draft"});
    }
    return arguments;
}

bool printDocument(pappl_job_t* job, pappl_device_t* device, void* data) {
    const int fd = ::open(papplJobGetFilename(job), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return refuseJob(job, "the job's document cannot be read", PAPPL_JREASON_NONE);
    }
    const Declared declared = *static_cast<const Declared*>(data);
    DocumentKind kind = declared == Declared::text ? DocumentKind::text : DocumentKind::picture;
    if (declared == Declared::octetStream) {
        std::array<std::uint8_t, kKindBytes> head{};
        const ssize_t got = ::pread(fd, head.data(), head.size(), 0);
        kind = documentKind(std::span<const std::uint8_t>(
            head.data(), got > 0 ? static_cast<std::size_t>(got) : 0));
        if (got == 0) {
            ::close(fd);
            return refuseJob(job, "the job's document is empty",
                             PAPPL_JREASON_DOCUMENT_FORMAT_ERROR);
        }
    }
    if (kind == DocumentKind::unknown) {
        ::close(fd);
        return refuseJob(job, "the job's document is not a PNG, JPEG, Netpbm or PDF file, nor text",
                         PAPPL_JREASON_DOCUMENT_FORMAT_ERROR);
    }
    const bool text = kind == DocumentKind::text;
    std::shared_ptr<DeviceTally> tally;
    auto worker = startJobWorker(job, device, text ? "text" : "print", workerArguments(job, text),
                                 fd, &tally);
    ::close(fd);
    if (!worker) return false;
    if (text) papplJobSetImpressions(job, 1);
    const bool ok = endJobWorker(job, device, *worker, papplJobIsCanceled(job), *tally);
    if (ok && text) papplJobSetImpressionsCompleted(job, 1);
    return ok;
}

}  // namespace

void explainUnprintableFormat(pappl_job_t* job) {
    const char* const format = papplJobGetFormat(job);
    if (!format) return;
    static constexpr const char* kPrinted[] = {"text/plain",      "image/png",        "image/jpeg",
                                               "application/pdf", "image/pwg-raster", "image/urf",
                                               kDriverFormat};
    for (const char* printed : kPrinted) {
        if (std::strcmp(format, printed) == 0) return;
    }
    const std::string name =
        std::strcmp(format, "application/postscript") == 0 ? "PostScript" : format;
    const std::string message = "the job's document is " + name +
                                ", which is not printed here: send PDF, PNG, JPEG, Netpbm, "
                                "PWG or Apple raster, or text";
    papplJobSetMessage(job, "%s", message.c_str());
    papplJobSetReasons(job, PAPPL_JREASON_DOCUMENT_FORMAT_ERROR, PAPPL_JREASON_NONE);
}

void addDocumentFilters(pappl_system_t* system) {
    // What each filter is told: PAPPL passes it back as the filter's data.
    static Declared text = Declared::text, picture = Declared::picture,
                    octetStream = Declared::octetStream;
    // PAPPL looks for a filter to the driver's format first, so these take the place of
    // its own PNG and JPEG filters to PWG raster.
    papplSystemAddMIMEFilter(system, "text/plain", kDriverFormat, printDocument, &text);
    papplSystemAddMIMEFilter(system, "image/png", kDriverFormat, printDocument, &picture);
    papplSystemAddMIMEFilter(system, "image/jpeg", kDriverFormat, printDocument, &picture);
    papplSystemAddMIMEFilter(system, "application/pdf", kDriverFormat, printDocument, &picture);
    papplSystemAddMIMEFilter(system, kDriverFormat, kDriverFormat, printDocument, &octetStream);
}

}  // namespace app

// One input file of a print job and the pictures it holds, in order: the one image of a PNG
// or JPEG file, each image of a Netpbm file, each selected page of a PDF. The format comes
// from the file's first bytes; every message names the file (and the page or image).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/image/byte_source.hpp"
#include "host/image/image_format.hpp"
#include "host/image/page_ranges.hpp"
#include "host/image/pdf_document.hpp"
#include "host/image/row_reader.hpp"

namespace image {

// A picture to place on paper: the rows of an image at its own size, or a PDF page, which
// renders at whatever resolution it is placed at.
struct Picture {
    int number = 0;               // from 1: the image in its file, or the page of the PDF
    RowReader* pixels = nullptr;  // the file's own, valid until the next picture is asked for
    const PdfDocument* pdf = nullptr;
    int pdfIndex = 0;  // from 0
    PdfPageSize pdfSize;
};

class InputFile {
  public:
    // Opens `path` ("-" is standard input), recognises its format and checks its first
    // header. Nothing and one line naming the file in `error` when that fails; `pages`
    // applies to a PDF.
    static std::unique_ptr<InputFile> open(const std::string& path, const PageRanges& pages,
                                           std::string* error);
    // The same for an open descriptor, read from where it stands and left open, called
    // `name` in messages.
    static std::unique_ptr<InputFile> fromDescriptor(const std::string& name, int fd,
                                                     const PageRanges& pages, std::string* error);
    // The same for a file held in memory, called `name` in messages.
    static std::unique_ptr<InputFile> fromBytes(const std::string& name, std::string bytes,
                                                const PageRanges& pages, std::string* error);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    ImageFormat format() const { return format_; }
    // How many pictures the file holds, when known before reading them (not for Netpbm).
    std::optional<int> pictureCount() const;
    // The next picture. At the end false with `error` empty; on a fault false and one line in
    // `error`. Rows of the picture before that were not read are skipped.
    bool next(Picture* picture, std::string* error);

    // "NAME: REASON", or "NAME: page N: REASON" in a file of several pictures.
    std::string message(const Picture& picture, const std::string& reason) const;
    std::string message(const std::string& reason) const { return name_ + ": " + reason; }
    const std::string& name() const { return name_; }
    // A PDF's document and the pages selected from it, page numbers from 1; else nothing.
    const PdfDocument* pdf() const { return pdf_.get(); }
    const std::vector<int>& pdfPages() const { return pdfPages_; }

  private:
    InputFile() = default;
    static std::unique_ptr<InputFile> start(std::unique_ptr<InputFile> file,
                                            const PageRanges& pages, std::string* error);
    bool nextNetpbm(Picture* picture, std::string* error);

    std::string name_;
    ImageFormat format_ = ImageFormat::unknown;
    std::unique_ptr<ByteSource> source_;
    std::unique_ptr<RowReader> current_;  // the image handed out last, or checked by open()
    bool currentHandedOut_ = false;
    std::unique_ptr<PdfDocument> pdf_;
    std::vector<int> pdfPages_;
    std::size_t nextPage_ = 0;  // pictures handed out
};

}  // namespace image

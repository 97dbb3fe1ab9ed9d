/*
 * Opens an input from a path, a descriptor or memory and hands out its pictures one by one. The
 * three factories differ in the byte source they make and share start(), which sniffs the format
 * and opens the matching reader, so an object that reaches the caller holds either a row reader in
 * current_ or a document in pdf_. next() then steps through the selected PDF pages, hands over the
 * single PNG or JPEG image, or reads on through the same source for further Netpbm images.
 */
#include "host/image/input_file.hpp"

#include "host/image/jpeg_reader.hpp"
#include "host/image/netpbm_reader.hpp"
#include "host/image/png_reader.hpp"

namespace image {

std::unique_ptr<InputFile> InputFile::open(const std::string& path, const PageRanges& pages,
                                           std::string* error) {
    // The constructor is private, which std::make_unique could not reach.
    std::unique_ptr<InputFile> file(new InputFile);
    // Set before the source is opened, because message() puts name_ in front of the reason when
    // opening fails.
    file->name_ = path == "-" ? "standard input" : path;
    std::string reason;
    file->source_ = ByteSource::open(path, &reason);
    if (!file->source_) {
        *error = file->message(reason);
        return nullptr;
    }
    return start(std::move(file), pages, error);
}

std::unique_ptr<InputFile> InputFile::fromDescriptor(const std::string& name, int fd,
                                                     const PageRanges& pages, std::string* error) {
    std::unique_ptr<InputFile> file(new InputFile);
    file->name_ = name;
    std::string reason;
    file->source_ = ByteSource::fromDescriptor(fd, &reason);
    if (!file->source_) {
        *error = file->message(reason);
        return nullptr;
    }
    return start(std::move(file), pages, error);
}

std::unique_ptr<InputFile> InputFile::fromBytes(const std::string& name, std::string bytes,
                                                const PageRanges& pages, std::string* error) {
    std::unique_ptr<InputFile> file(new InputFile);
    file->name_ = name;
    file->source_ = ByteSource::fromBytes(std::move(bytes));
    return start(std::move(file), pages, error);
}

// Takes ownership of a file whose name_ and source_ are set, and gives it back once its first
// header has proved readable. On failure the file is destroyed here, after its message has been
// built.
std::unique_ptr<InputFile> InputFile::start(std::unique_ptr<InputFile> file,
                                            const PageRanges& pages, std::string* error) {
    std::string reason;
    // Peeking leaves the bytes in the source, so the reader chosen below still starts at the
    // signature.
    const std::span<const std::uint8_t> head = file->source_->peek(kSniffBytes);
    // An empty peek can mean the end of the input or a failed read; readError() tells the two
    // apart.
    if (head.empty()) {
        *error = file->message(file->source_->readError().empty()
                                   ? "the file is empty"
                                   : "cannot be read: " + file->source_->readError());
        return nullptr;
    }
    file->format_ = sniffFormat(head);
    ByteSource& source = *file->source_;
    switch (file->format_) {
        case ImageFormat::png:
            file->current_ = openPng(source, &reason);
            break;
        case ImageFormat::jpeg:
            file->current_ = openJpeg(source, &reason);
            break;
        case ImageFormat::netpbm:
            file->current_ = openNetpbm(source, &reason);
            break;
        case ImageFormat::pdf: {
            file->pdf_ = PdfDocument::open(source, &reason);
            if (!file->pdf_) break;
            auto selected = pages.select(file->pdf_->pageCount(), &reason);
            if (!selected) {
                // The test after the switch takes a set pdf_ for success, so a failed page
                // selection has to drop the document or its reason would be lost.
                file->pdf_.reset();
                break;
            }
            file->pdfPages_ = std::move(*selected);
            break;
        }
        case ImageFormat::unknown:
            reason = "not a PNG, JPEG, Netpbm or PDF file";
            break;
    }
    // A Netpbm file may hold several images, so a fault in the first is numbered just as
    // nextNetpbm() numbers later ones.
    if (!file->current_ && !file->pdf_) {
        *error =
            file->message(file->format_ == ImageFormat::netpbm ? "image 1: " + reason : reason);
        return nullptr;
    }
    return file;
}

// Members are destroyed in reverse order of declaration: current_ goes before source_, to which
// the JPEG and Netpbm readers hold a reference.
InputFile::~InputFile() = default;

std::optional<int> InputFile::pictureCount() const {
    switch (format_) {
        case ImageFormat::png:
        case ImageFormat::jpeg:
            return 1;
        case ImageFormat::pdf:
            // Counts the selected pages, not the pages of the document.
            return static_cast<int>(pdfPages_.size());
        default:
            return std::nullopt;
    }
}

std::string InputFile::message(const Picture& picture, const std::string& reason) const {
    switch (format_) {
        case ImageFormat::pdf:
            return message("page " + std::to_string(picture.number) + ": " + reason);
        case ImageFormat::netpbm:
            return message("image " + std::to_string(picture.number) + ": " + reason);
        default:
            return message(reason);
    }
}

// The first call hands out the image start() opened. Each later call finishes that image, looks
// for another behind it and opens it. With nextPage_ at 2 the call is after image 3, and a fault
// while skipping rows is still reported for image 2.
bool InputFile::nextNetpbm(Picture* picture, std::string* error) {
    const int number = static_cast<int>(nextPage_) + 1;
    picture->number = number;
    if (currentHandedOut_) {
        std::string reason;
        // The next header stands behind the current raster in the same stream, so unread rows must
        // be consumed before looking for it.
        if (!current_->skipRemainingRows()) {
            *error = message("image " + std::to_string(number - 1) + ": " + current_->error());
            return false;
        }
        current_.reset();
        if (!nextNetpbmFollows(*source_, &reason)) {
            // An empty reason is the normal end of the file; `error` then stays empty, as next()
            // cleared it.
            if (!reason.empty())
                *error = message("image " + std::to_string(number) + ": " + reason);
            return false;
        }
        current_ = openNetpbm(*source_, &reason);
        if (!current_) {
            *error = message("image " + std::to_string(number) + ": " + reason);
            return false;
        }
    }
    picture->pixels = current_.get();
    currentHandedOut_ = true;
    ++nextPage_;
    return true;
}

bool InputFile::next(Picture* picture, std::string* error) {
    error->clear();
    *picture = Picture{};
    switch (format_) {
        case ImageFormat::netpbm:
            return nextNetpbm(picture, error);
        case ImageFormat::pdf: {
            if (nextPage_ >= pdfPages_.size()) return false;
            // Advanced before the page size is asked for, so a call after a faulty page goes on to
            // the following one. The list counts pages from 1, pdfIndex from 0.
            picture->number = pdfPages_[nextPage_++];
            picture->pdf = pdf_.get();
            picture->pdfIndex = picture->number - 1;
            std::string reason;
            picture->pdfSize = pdf_->pageSize(picture->pdfIndex, &reason);
            if (!reason.empty()) {
                *error = message(reason);
                return false;
            }
            return true;
        }
        default:
            // The one image is handed out once; the second call returns false with `error` empty,
            // which means the end.
            if (currentHandedOut_) return false;
            picture->number = 1;
            picture->pixels = current_.get();
            currentHandedOut_ = true;
            ++nextPage_;
            return true;
    }
}

}  // namespace image

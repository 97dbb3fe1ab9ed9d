// The preview of one stream file as `pinprint preview` runs it: read, render page by page,
// and write the pictures, all of them or none.
#include <filesystem>
#include <memory>

#include "preview/file_bytes.hpp"
#include "preview/stream_kind.hpp"
#include "preview/preview.hpp"
#include "preview/staged_file.hpp"

namespace preview {

namespace {

// OUT with -N before the extension: out.png -> out-2.png.
std::string numberedPath(const std::string& output, int number) {
    const std::filesystem::path path(output);
    const std::string stem = path.stem().string() + "-" + std::to_string(number);
    return (path.parent_path() / (stem + path.extension().string())).string();
}

// Pages to files. The first page's picture waits in memory until the stream shows whether
// a second follows, which decides its name; every file is staged and put in place at the
// end, so that a stream refused half-way leaves no pictures.
class PageFiles {
  public:
    PageFiles(const PreviewRequest& request, PictureOptions options)
        : request_(request), options_(options) {}

    // Takes one page; false with fileError() set when its file cannot be staged.
    bool take(const PagePicture& page, std::string* error) {
        if (stopAsked()) {
            fileError_ = request_.output + ": stopped at page " + std::to_string(page.number()) +
                         "; no picture was written";
            *error = fileError_;
            return false;
        }
        const bool ok = stagePage(page, &fileError_);
        if (!ok) *error = fileError_;
        return ok;
    }
    const std::string& fileError() const { return fileError_; }
    bool stopAsked() {
        stopped_ = stopped_ || (request_.stopRequested && request_.stopRequested());
        return stopped_;
    }
    bool stopped() const { return stopped_; }

    // Puts every file in place: all of them, or, when one cannot be, none.
    bool commit(std::vector<std::string>* written, std::string* error) {
        if (staged_.empty()) {
            if (!stage(first_, request_.output, error)) return false;
        }
        std::vector<StagedFile*> files;
        for (auto& [path, file] : staged_) files.push_back(file.get());
        if (!StagedFile::commitAll(files, error)) return false;
        for (const auto& staged : staged_) written->push_back(staged.first);
        return true;
    }

  private:
    bool stagePage(const PagePicture& page, std::string* error) {
        if (request_.page) {
            if (page.number() == *request_.page && !encode(page, &first_, error)) return false;
            return true;
        }
        if (page.number() == 1) return encode(page, &first_, error);
        if (page.number() == 2 && !stage(first_, numberedPath(request_.output, 1), error)) {
            return false;
        }
        std::vector<std::uint8_t> bytes;
        return encode(page, &bytes, error) &&
               stage(bytes, numberedPath(request_.output, page.number()), error);
    }

    // Encodes a page within the limits of what the pictures may hold. Netpbm's size is known
    // from the page's, so a page too large is refused before its picture is made.
    bool encode(const PagePicture& page, std::vector<std::uint8_t>* bytes, std::string* error) {
        const std::uint64_t height = page.height();
        const std::uint64_t known =
            options_.format == PictureFormat::Ppm   ? std::uint64_t{page.width()} * height * 3
            : options_.format == PictureFormat::Pbm ? (page.width() + 7u) / 8u * height
                                                    : 0;
        if (!withinLimits(page, known, error)) return false;
        *bytes = encodePicture(page, options_);
        if (!withinLimits(page, bytes->size(), error)) return false;
        encoded_ += bytes->size();
        return true;
    }

    bool withinLimits(const PagePicture& page, std::uint64_t bytes, std::string* error) {
        const std::string which = "page " + std::to_string(page.number()) + "'s picture";
        if (bytes > request_.pictureBytesLimit) {
            *error = request_.output + ": " + which + " holds " + std::to_string(bytes) +
                     " bytes, more than the " + std::to_string(request_.pictureBytesLimit) +
                     " a picture may";
            return false;
        }
        if (encoded_ + bytes > request_.previewBytesLimit) {
            *error = request_.output + ": with " + which + " the pictures hold " +
                     std::to_string(encoded_ + bytes) + " bytes, more than the " +
                     std::to_string(request_.previewBytesLimit) + " a preview may write";
            return false;
        }
        return true;
    }

    bool stage(const std::vector<std::uint8_t>& bytes, const std::string& path,
               std::string* error) {
        if (bytes.empty()) {
            *error = path + ": the picture could not be encoded";
            return false;
        }
        auto file = StagedFile::create(path, error);
        if (!file || !file->write(bytes, error)) return false;
        staged_.emplace_back(path, std::move(file));
        return true;
    }

    const PreviewRequest& request_;
    PictureOptions options_;
    std::vector<std::uint8_t> first_;
    std::uint64_t encoded_ = 0;  // bytes of the pictures made so far
    bool stopped_ = false;
    std::string fileError_;
    std::vector<std::pair<std::string, std::unique_ptr<StagedFile>>> staged_;
};

}  // namespace

PreviewOutcome previewFile(const PreviewRequest& request) {
    PreviewOutcome outcome;
    // Without an output only the stream's figures are wanted (render.stats).
    const bool pictures = !request.output.empty();
    const auto format = formatOfPath(request.output);
    if (pictures && !format) {
        outcome.error = request.output + ": the picture's name must end in .png, .pbm or .ppm";
        return outcome;
    }
    std::vector<std::uint8_t> stream;
    std::string reason;
    if (!readFileBytes(request.input, kMaxStreamBytes, &stream, &reason)) {
        outcome.error = request.input + ": cannot read the stream: " + reason;
        return outcome;
    }
    if (const std::string kind = notAPrintStream(stream); !kind.empty()) {
        outcome.error = request.input + ": " + kind;
        return outcome;
    }
    PageFiles files(request, PictureOptions{format.value_or(PictureFormat::Png), request.plane});
    const RenderResult result =
        renderStream(stream, request.render, [&](const PagePicture& page, std::string* error) {
            return !pictures || files.take(page, error);
        });
    for (const std::string& warning : result.warnings) {
        outcome.warnings.push_back(request.input + ": " + warning);
    }
    outcome.stopped = files.stopped();
    if (!result.error.empty()) {
        outcome.error =
            !files.fileError().empty() ? files.fileError() : request.input + ": " + result.error;
        return outcome;
    }
    if (!pictures) return outcome;
    if (result.pages == 0) {
        outcome.error = request.input + ": the stream prints nothing, so there is no picture";
        return outcome;
    }
    if (request.page && *request.page > result.pages) {
        outcome.error = request.input + ": --page " + std::to_string(*request.page) +
                        ", but the stream holds " + std::to_string(result.pages) +
                        (result.pages == 1 ? " page" : " pages");
        return outcome;
    }
    if (files.stopAsked()) {
        outcome.stopped = true;
        outcome.error = request.output + ": stopped after the last page; no picture was written";
        return outcome;
    }
    if (!files.commit(&outcome.written, &outcome.error)) outcome.written.clear();
    return outcome;
}

}  // namespace preview

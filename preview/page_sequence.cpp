/*
 * Follows the head down the paper and divides the stream into pages. moveTo, formFeed and finish
 * work out a page's height in dot rows, have checkLength hold it to the limits and pass it to
 * emit, which hands the picture to the sink and readies the canvas. Positions count from the first
 * page's top but rows from the current page's, so top_ and topRow_ must change together.
 */
#include "preview/page_sequence.hpp"

#include <algorithm>

namespace preview {

// onPage is kept by reference, so it must outlive this object. canvas_ is built from paperWidth_,
// which the class declares, and so sets, before it.
PageSequence::PageSequence(const RenderOptions& options, const PageSink& onPage,
                           Diagnostics& diagnostics)
    : onPage_(onPage),
      diagnostics_(diagnostics),
      verticalDpi_(options.grid.verticalDpi),
      cutLength_(options.pageLength),
      cutNanometres_(options.pageLengthNanometres),
      feedUnit_(inchOver(options.grid.pins >= 24 ? 180 : 216)),
      paperWidth_(kDefaultPaperInches * options.grid.horizontalDpi),
      canvas_(paperWidth_),
      tally_(options.stats, options.speeds) {}

Units PageSequence::cutBottom() const {
    if (cutNanometres_ == 0) return (cuts_ + 1) * *cutLength_;
    // k lengths in feed units, to the nearest: what a stream carrying the fractions sends.
    constexpr std::int64_t kNanometresPerInch = 25'400'000;
    const std::int64_t perInch = kUnitsPerInch / feedUnit_;
    // Counting from the first page's top keeps rounding from adding up: with a 1/180 inch unit,
    // 297 mm is 2104.7 feeds, so the first cut falls at 2105 and the second at 4209, not 4210.
    const std::int64_t feeds =
        ((cuts_ + 1) * cutNanometres_ * perInch + kNanometresPerInch / 2) / kNanometresPerInch;
    return feeds * feedUnit_;
}

bool PageSequence::checkLength(std::int64_t rows, std::size_t offset) {
    const std::uint64_t width = std::max(paperWidth_, canvas_.inkRight());
    if (rows <= kMaxPictureHeight && std::uint64_t(rows) * width <= kMaxPictureDots) return true;
    diagnostics_.fail(offset, "page " + std::to_string(pagesDone_ + 1) + " would be " +
                                  std::to_string(rows) + " rows long, more than a picture " +
                                  "holds (see the limits); cut it with --page-length");
    return false;
}

bool PageSequence::moveTo(Units position, std::size_t offset) {
    position = std::clamp(position, -kFarthestPosition, kFarthestPosition);
    if (position != y_) begun_ = true;
    tally_.feed(position - y_);
    // The page ends before the command that moves past its bottom; formFeed instead counts its own
    // byte in.
    pageEnd_ = offset;
    y_ = position;
    if (cutLength_) {
        // One move can cross several cuts: with 11-inch pages, going from 10 to 34 inches ends
        // pages at 11, 22 and 33.
        while (y_ >= cutBottom()) {
            // The length fits the paper's width, but ink far right may have widened the page.
            const std::int64_t rows = rowOf(cutBottom());
            if (!checkLength(rows, offset) || !emit(static_cast<std::uint32_t>(rows), offset)) {
                return false;
            }
            top_ = cutBottom();
            ++cuts_;
            topRow_ = dotAt(top_, verticalDpi_);
            // A page the head only passed over exists; one it merely reached does not yet.
            begun_ = y_ > top_ || canvas_.holdsInk();
        }
    }
    const std::int64_t row = rowOf(y_);
    if (row > usedRows_) {
        if (!checkLength(row, offset)) return false;
        usedRows_ = row;
    }
    return true;
}

// The form length a printer keeps when no stream set one: 11 inches, US fanfold.
constexpr Units kDefaultFormLength = 11 * kUnitsPerInch;

bool PageSequence::formFeed(std::size_t offset) {
    // The paper goes on to the next page's top: the form's end, or else where it stands.
    if (cutLength_) {
        tally_.feed(top_ + *cutLength_ - y_);
    } else {
        tally_.feed(top_ + formLength_.value_or(kDefaultFormLength) - y_);
    }
    pageEnd_ = offset + 1;
    // Without a cut length the page takes in all its ink and the furthest feed, so no rows carry
    // over; a cut can leave ink below it for the next page.
    std::int64_t height = std::max<std::int64_t>(usedRows_, canvas_.inkBottom());
    if (cutLength_) {
        height = rowOf(cutBottom());
    } else if (formLength_) {
        height = std::max(height, rowOf(top_ + *formLength_));
    }
    if (!checkLength(height, offset) || !emit(static_cast<std::uint32_t>(height), offset)) {
        return false;
    }
    if (cutLength_) {
        top_ = cutBottom();
        ++cuts_;
    } else {
        top_ = y_;
    }
    y_ = top_;
    topRow_ = dotAt(top_, verticalDpi_);
    begun_ = canvas_.holdsInk();
    return true;
}

bool PageSequence::finish(std::size_t offset) {
    // A stream that ends right after a form feed gets no extra page unless ink was left below the
    // cut.
    if (!begun_ && !canvas_.holdsInk()) return true;
    pageEnd_ = offset;
    std::int64_t height = std::max<std::int64_t>(usedRows_, canvas_.inkBottom());
    if (cutLength_) height = rowOf(cutBottom());
    return checkLength(height, offset) && emit(static_cast<std::uint32_t>(height), offset);
}

bool PageSequence::emit(std::uint32_t height, std::size_t offset) {
    if (pagesDone_ == kMaxPages) {
        diagnostics_.fail(offset, "the stream holds more than " + std::to_string(kMaxPages) +
                                      " pages, the most a preview takes");
        return false;
    }
    height = std::max<std::uint32_t>(height, 1);
    tally_.endPage(pageEnd_);
    const PagePicture& page = canvas_.finish(pagesDone_ + 1, paperWidth_, height);
    std::string reason;
    // The page is the canvas's own storage, so the sink must be done with it before startNext
    // shifts the rows.
    if (!onPage_(page, &reason)) {
        diagnostics_.failWith(reason);
        return false;
    }
    ++pagesDone_;
    canvas_.startNext();
    usedRows_ = 0;
    begun_ = false;
    return true;
}

}  // namespace preview

// The paper going through the printer: where the head is down the page, where pages end,
// and handing each finished page on. Every page's dot rows count from its own top, the
// head's position when the stream started or after a form feed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

#include "preview/diagnostics.hpp"
#include "preview/page_canvas.hpp"
#include "preview/stats_tally.hpp"
#include "preview/units.hpp"

namespace preview {

using PageSink = std::function<bool(const PagePicture&, std::string* stopReason)>;

class PageSequence {
  public:
    PageSequence(const RenderOptions& options, const PageSink& onPage, Diagnostics& diagnostics);

    PageCanvas& canvas() { return canvas_; }
    std::uint32_t verticalDpi() const { return verticalDpi_; }

    // The head's position down the paper, from the top of the first page.
    Units y() const { return y_; }
    // The current page's top, down the paper.
    Units top() const { return top_; }
    // The page row of a position down the paper; negative above the page's top.
    std::int64_t rowOf(Units position) const { return dotAt(position, verticalDpi_) - topRow_; }
    // Moves the head to `position`. Crossing the bottom of a page of the cut length finishes
    // it. Returns false (with the fault in the diagnostics) when the page would grow past the
    // limits; `offset` is the command's byte.
    bool moveTo(Units position, std::size_t offset);
    // Something was printed: the page exists even if the paper never moves.
    void markPrinted() { begun_ = true; }
    // FF: ends the page and moves to the top of the next.
    bool formFeed(std::size_t offset);
    // The end of the stream: hands on the last page if anything happened on it.
    bool finish(std::size_t offset);

    // The form length the stream sets (ESC C, ESC ( C); nothing after ESC @.
    void setFormLength(std::optional<Units> length) { formLength_ = length; }
    // The paper's width in dots (from the right margin).
    void setPaperWidth(std::uint32_t dots) { paperWidth_ = dots; }
    std::uint32_t paperWidth() const { return paperWidth_; }

    int pagesDone() const { return pagesDone_; }
    StatsTally& tally() { return tally_; }

  private:
    bool emit(std::uint32_t height, std::size_t offset);
    // Where the current page of the cut length ends, down the paper.
    Units cutBottom() const;
    bool checkLength(std::int64_t rows, std::size_t offset);

    const PageSink& onPage_;
    Diagnostics& diagnostics_;
    std::uint32_t verticalDpi_;
    std::optional<Units> cutLength_;
    std::int64_t cutNanometres_;  // the cut length exactly, when it is given so; else 0
    Units feedUnit_;              // the unit of ESC J, to which exact cuts are rounded
    std::int64_t cuts_ = 0;       // pages of the cut length ended
    std::optional<Units> formLength_;
    std::uint32_t paperWidth_;
    PageCanvas canvas_;
    StatsTally tally_;
    std::size_t pageEnd_ = 0;  // the byte after the current page's last, once it ends

    Units y_ = 0;
    Units top_ = 0;              // the current page's top, down the paper
    std::int64_t topRow_ = 0;    // its dot row
    std::int64_t usedRows_ = 0;  // the furthest the head went down this page
    bool begun_ = false;
    int pagesDone_ = 0;
};

}  // namespace preview

// --pages: which pages of a PDF to print, as "1-3,7" or "4-" (page 4 to the end).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace image {

struct PageRange {
    int first = 1;
    int last = 0;  // 0: to the last page
};

class PageRanges {
  public:
    // Nothing and a one-line reason ("unexpected ...") for text that is not a list of pages
    // and ranges.
    static std::optional<PageRanges> parse(const std::string& text, std::string* error);
    // Every page, in order.
    PageRanges() = default;

    // The selected page numbers (from 1) of a document of `pageCount` pages, in the order
    // given. A page beyond the document is a fault: nothing and the reason in `error`.
    std::optional<std::vector<int>> select(int pageCount, std::string* error) const;

  private:
    std::vector<PageRange> ranges_;  // empty: every page
};

}  // namespace image

/*
 * Turns a page list such as "1-3,7" into ranges, and those into page numbers once the document's
 * length is known. parse checks the text alone and select checks the ranges against the page
 * count, so an open end is kept as 0 until then. Order and repeats in the text carry through to
 * the result.
 */
#include "host/image/page_ranges.hpp"

#include <algorithm>
#include <charconv>

namespace image {

namespace {

constexpr int kMostPages = 1'000'000;

// Moves `at` on only when it succeeds, so after a failure it still marks where the number was
// expected. from_chars accepts a minus sign, and the range check turns "-3" away along with 0.
bool parseNumber(const std::string& text, std::size_t* at, int* value) {
    const char* begin = text.data() + *at;
    const char* end = text.data() + text.size();
    const auto [stop, result] = std::from_chars(begin, end, *value);
    if (result != std::errc() || stop == begin || *value < 1 || *value > kMostPages) return false;
    *at += static_cast<std::size_t>(stop - begin);
    return true;
}

}  // namespace

std::optional<PageRanges> PageRanges::parse(const std::string& text, std::string* error) {
    PageRanges ranges;
    std::size_t at = 0;
    while (true) {
        PageRange range;
        if (!parseNumber(text, &at, &range.first)) {
            *error = "expected a page number from 1 at character " + std::to_string(at + 1);
            return std::nullopt;
        }
        range.last = range.first;
        if (at < text.size() && text[at] == '-') {
            ++at;
            // An open end: "4-" and "4-,7" both store 0, a value parseNumber never accepts.
            if (at == text.size() || text[at] == ',') {
                range.last = 0;
            } else if (!parseNumber(text, &at, &range.last) || range.last < range.first) {
                *error = "a range ends before it starts or has no valid end";
                return std::nullopt;
            }
        }
        ranges.ranges_.push_back(range);
        if (at == text.size()) return ranges;
        if (text[at] != ',') {
            *error =
                std::string("unexpected '") + text[at] + "' at character " + std::to_string(at + 1);
            return std::nullopt;
        }
        // Another number must follow the comma, so "1," is refused at character 3.
        ++at;
    }
}

std::optional<std::vector<int>> PageRanges::select(int pageCount, std::string* error) const {
    std::vector<int> pages;
    if (ranges_.empty()) {
        for (int page = 1; page <= pageCount; ++page) pages.push_back(page);
        return pages;
    }
    for (const PageRange& range : ranges_) {
        const int last = range.last == 0 ? pageCount : range.last;
        // With 3 pages, "4-" gets last = 3 and fails on first; max then names page 4.
        if (range.first > pageCount || last > pageCount) {
            *error = "--pages asks for page " + std::to_string(std::max(range.first, last)) +
                     " of a PDF with " + std::to_string(pageCount) + " page" +
                     (pageCount == 1 ? "" : "s");
            return std::nullopt;
        }
        for (int page = range.first; page <= last; ++page) pages.push_back(page);
    }
    return pages;
}

}  // namespace image

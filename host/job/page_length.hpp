// Lengths of paper as users give them, and continuous forms: --page-length ends every page by
// feeding the rest of a fixed length of paper with ESC J, instead of a form feed that leaves it to
// the printer's own page-length setting. Each page k ends exactly round(k × length) units down from
// the first page's top, so the fractions of a unit carry over and page 1000 starts 1000 lengths
// down.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

constexpr std::uint64_t kNanometresPerInch = 25'400'000;
constexpr std::uint64_t kNanometresPerMillimetre = 1'000'000;
// The longest page: 100 in, enough for any form and within a page's 65,535 rows.
constexpr std::uint64_t kMostPageLengthNanometres = 100 * kNanometresPerInch;

struct PageLength {
    std::uint64_t nanometres = 0;
};

// "11in", "8.5in", "297mm", "70mm", "21cm": a number with at most three decimals and its
// unit, at most 100 in; `option` names it in the reason ("--margins 1ft: expected ...").
// Nothing and a one-line reason for anything else.
std::optional<std::uint64_t> parseLengthNanometres(const std::string& text,
                                                   const std::string& option, std::string* error);

// A page length: as above, and above zero.
std::optional<PageLength> parsePageLength(const std::string& text, std::string* error);

// Where the pages of a continuous form end, in ESC J units.
class FormFeeder {
  public:
    FormFeeder(PageLength length, std::uint32_t unitsPerInch)
        : length_(length), unitsPerInch_(unitsPerInch) {}

    // The whole units every page holds at least (what its content may feed).
    std::uint64_t unitsPerPage() const {
        return length_.nanometres * unitsPerInch_ / kNanometresPerInch;
    }
    // Ends the next page, which fed `fed` units itself: the units still to feed so that it
    // ends where its length says. Never negative; a page that fed too much is caught up on
    // the next.
    std::uint64_t endPage(std::uint64_t fed);
    int pagesEnded() const { return pages_; }

  private:
    PageLength length_;
    std::uint32_t unitsPerInch_;
    std::uint64_t position_ = 0;  // units fed since the first page's top
    int pages_ = 0;
};

}  // namespace host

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

// A length as a user wrote it: in a unit (in, mm, cm or pt), exact in nanometres, or a number
// of dots of the printer's vertical grid, which only the profile (or the previewer's grid)
// turns into nanometres (onGrid).
struct Length {
    std::uint64_t nanometres = 0;      // in a unit, or once on a grid
    std::uint64_t dotThousandths = 0;  // with inDots: dots, to three decimals
    bool inDots = false;
};
// The length of the paper: pages end by feeding the rest of it.
using PageLength = Length;

// Which forms a length may take.
struct LengthForms {
    bool dots = false;       // a number without a unit counts dots of the grid
    bool aboveZero = false;  // 0 is refused (a bare 0 is taken for a length of nothing)
};

// "11in", "8.5in", "297mm", "70mm", "21cm", "36pt" and, where `forms` allow, "1980" dots: a
// number with at most three decimals, at most 100 in (dots are checked once their grid is
// known). Nothing and a one-line reason ("expected a length such as ...") for anything else.
std::optional<Length> parseLength(const std::string& text, LengthForms forms, std::string* reason);

// "--margins 1ft: REASON": the option and the value a reason is about.
std::string lengthMessage(const std::string& option, const std::string& text,
                          const std::string& reason);

// --page-length TEXT as print, text and preview take it: a length above zero in a unit or in
// dots; nothing and a line naming the option when it is not.
std::optional<PageLength> parsePageLength(const std::string& text, std::string* error);

// The length in nanometres on a grid of `dotsPerInch` rows an inch (a length in a unit is
// itself); nothing, with a line in `error`, when dots make more than 100 in.
std::optional<Length> onGrid(Length length, std::uint32_t dotsPerInch, std::string* error);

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

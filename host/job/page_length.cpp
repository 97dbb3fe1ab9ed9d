#include "host/job/page_length.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace host {

namespace {

// A unit is `nanometres` / `per` nanometres: a point is 1/72 in, no whole number of them.
struct Unit {
    const char* name;
    std::uint64_t nanometres;
    std::uint64_t per;
};
constexpr Unit kUnits[] = {{"in", kNanometresPerInch, 1},
                           {"mm", kNanometresPerMillimetre, 1},
                           {"cm", 10 * kNanometresPerMillimetre, 1},
                           {"pt", kNanometresPerInch, 72}};
// More thousandths than this are more than 100 in in any unit, and a million dots; the bound
// keeps thousandths × nanometres far inside 64 bits.
constexpr std::uint64_t kMostThousandths = 1'000'000'000;

std::string thousandthsText(std::uint64_t thousandths) {
    std::string text = std::to_string(thousandths / 1000);
    if (const std::uint64_t rest = thousandths % 1000; rest != 0) {
        std::string decimals = std::to_string(1000 + rest).substr(1);
        decimals.erase(decimals.find_last_not_of('0') + 1);
        text += "." + decimals;
    }
    return text;
}

// The number `text` starts with, in thousandths (past kMostThousandths, some number past it),
// and where it ends. Nothing for text that starts with no digit (`reason` left empty) or a
// number of more than three decimals.
struct Number {
    std::uint64_t thousandths = 0;
    std::size_t end = 0;
};
std::optional<Number> readNumber(const std::string& text, std::string* reason) {
    reason->clear();
    Number number;
    int digits = 0;
    int decimals = -1;  // -1 until the decimal point
    for (; number.end < text.size(); ++number.end) {
        const char c = text[number.end];
        if (c == '.' && decimals < 0) {
            decimals = 0;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        if (decimals == 3) {
            *reason = "give the length as a number with at most three decimals";
            return std::nullopt;
        }
        // Past the bound the number only needs to stay past it (and within 64 bits).
        if (number.thousandths <= kMostThousandths) {
            number.thousandths = number.thousandths * 10 + static_cast<unsigned>(c - '0');
        }
        ++digits;
        if (decimals >= 0) ++decimals;
    }
    if (digits == 0) return std::nullopt;
    for (int d = decimals < 0 ? 0 : decimals; d < 3; ++d) number.thousandths *= 10;
    return number;
}

}  // namespace

std::optional<Length> parseLength(const std::string& text, LengthForms forms, std::string* reason) {
    const char* expected = forms.dots ? "expected a length such as 11in, 297mm, 70mm or 1980 (dots)"
                                      : "expected a length such as 11in, 297mm, 70mm or 36pt";
    const char* tooLong = forms.aboveZero ? "the length must be above 0 and at most 100in"
                                          : "the length must be at most 100in";
    const auto number = readNumber(text, reason);
    if (!number) {
        if (reason->empty()) *reason = expected;
        return std::nullopt;
    }
    if (number->thousandths > kMostThousandths) {
        *reason = tooLong;
        return std::nullopt;
    }
    const std::string unit = text.substr(number->end);
    Length length;
    if (unit.empty() && (forms.dots || (!forms.aboveZero && number->thousandths == 0))) {
        // Dots; or a bare 0, which needs no unit.
        length.inDots = forms.dots;
        length.dotThousandths = length.inDots ? number->thousandths : 0;
    } else {
        const Unit* found = std::find_if(std::begin(kUnits), std::end(kUnits),
                                         [&](const Unit& u) { return unit == u.name; });
        if (found == std::end(kUnits)) {
            *reason = expected;
            return std::nullopt;
        }
        // To the nearest nanometre.
        const std::uint64_t per = 1000 * found->per;
        length.nanometres = (number->thousandths * found->nanometres + per / 2) / per;
    }
    if (length.nanometres > kMostPageLengthNanometres ||
        (forms.aboveZero && length.nanometres == 0 && length.dotThousandths == 0)) {
        *reason = tooLong;
        return std::nullopt;
    }
    return length;
}

std::string lengthMessage(const std::string& option, const std::string& text,
                          const std::string& reason) {
    return option + " " + text + ": " + reason;
}

std::optional<PageLength> parsePageLength(const std::string& text, std::string* error) {
    std::string reason;
    const auto length = parseLength(text, {.dots = true, .aboveZero = true}, &reason);
    if (!length) *error = lengthMessage("--page-length", text, reason);
    return length;
}

std::optional<Length> onGrid(Length length, std::uint32_t dotsPerInch, std::string* error) {
    if (!length.inDots) return length;
    const std::uint64_t nanometres =
        dotsPerInch == 0 ? 0
                         : (length.dotThousandths * kNanometresPerInch + 500 * dotsPerInch) /
                               (1000 * std::uint64_t{dotsPerInch});
    if (nanometres == 0 || nanometres > kMostPageLengthNanometres) {
        *error = "--page-length " + thousandthsText(length.dotThousandths) + ": " +
                 (nanometres == 0
                      ? std::string("less than a dot")
                      : "more than 100in at " + std::to_string(dotsPerInch) + " dots an inch");
        return std::nullopt;
    }
    return Length{nanometres, 0, false};
}

std::uint64_t FormFeeder::endPage(std::uint64_t fed) {
    position_ += fed;
    ++pages_;
    // Round to the nearest unit: k × length in units, from nanometres.
    const std::uint64_t end =
        (std::uint64_t(pages_) * length_.nanometres * unitsPerInch_ + kNanometresPerInch / 2) /
        kNanometresPerInch;
    const std::uint64_t rest = end > position_ ? end - position_ : 0;
    position_ += rest;
    return rest;
}

}  // namespace host

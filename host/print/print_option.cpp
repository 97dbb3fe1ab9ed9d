/*
 * Turns an option and its text value into a field of PrintOptions, or into a reason why the value
 * does not fit. setPrintOption handles the page length and copies itself, sends the options for
 * pictures to setPictureOption and leaves the rest to setTextOption. Each setter parses into a
 * local first and writes the field only on success, which keeps the options unchanged after a
 * refusal. The reason pointer is written without a test, so callers must pass a real string.
 */
#include "host/print/print_option.hpp"

#include <sstream>
#include <vector>

#include "host/image/tone_curve.hpp"
#include "host/print/scaling.hpp"
#include "host/runtime/number_range.hpp"

namespace host {

namespace {

// These bounds serve both the check and the wording of the refusal, so the two cannot drift apart.
constexpr double kMostDpi = 100000;
constexpr double kLeastScale = 0.01;
constexpr double kMostScale = 100;

// Matches the exact lower-case words only: "Yes" or "1" gives no value, and setFlag turns that
// into a refusal.
std::optional<bool> yesOrNo(const std::string& value) {
    if (value == "true" || value == "yes" || value == "on") return true;
    if (value == "false" || value == "no" || value == "off") return false;
    return std::nullopt;
}

// A margin's length to the nearest point, as CUPS gives its margins.
std::optional<std::uint32_t> marginPoints(const std::string& value, std::string* reason) {
    const auto length = parseLength(value, {}, reason);
    if (!length) return std::nullopt;
    // Adding half an inch's worth of nanometres before dividing rounds to the nearest point: 10mm
    // is 28.35 points and gives 28. The multiplication comes first to keep the fraction until
    // then.
    return static_cast<std::uint32_t>((length->nanometres * 72 + kNanometresPerInch / 2) /
                                      kNanometresPerInch);
}

// "TOP[,RIGHT,BOTTOM,LEFT]": one length for all four sides, two for top and bottom then the
// sides, or four from the top clockwise.
bool setMargins(TextPageOptions& page, const std::string& value, std::string* reason) {
    // An empty value yields no sides at all and is refused by the count below, which also keeps
    // the modulo further down from dividing by zero.
    std::vector<std::string> sides;
    std::istringstream list(value);
    for (std::string side; std::getline(list, side, ',');) sides.push_back(side);
    // getline gives no field after a final comma, so "10mm," would pass as a single length. The
    // empty side added here makes it count as two.
    if (!value.empty() && value.back() == ',') sides.emplace_back();
    if (sides.size() != 1 && sides.size() != 2 && sides.size() != 4) {
        *reason =
            "give one length, two (top and bottom, then the sides) or four (top, right, "
            "bottom, left)";
        return false;
    }
    // All four are parsed before the page is touched, so a bad last length leaves the earlier
    // margins as they were.
    std::uint32_t points[4];
    for (std::size_t side = 0; side < 4; ++side) {
        // The modulo repeats the list around the page: one length serves all sides, and two are
        // taken as 0, 1, 0, 1, which is top, right, bottom, left.
        const std::string& text = sides[side % sides.size()];
        const auto margin = marginPoints(text, reason);
        if (!margin) {
            // With several lengths the reason starts with the one at fault; a single length is
            // already shown by the front end as the value.
            if (sides.size() > 1) *reason = text + ": " + *reason;
            return false;
        }
        points[side] = *margin;
    }
    page.topMarginPoints = points[0];
    page.rightMarginPoints = points[1];
    page.bottomMarginPoints = points[2];
    page.leftMarginPoints = points[3];
    return true;
}

// The four options for single sides share this; the caller picks the side by reference, and it is
// written only when the length is good.
bool setMargin(std::uint32_t& side, const std::string& value, std::string* reason) {
    const auto margin = marginPoints(value, reason);
    if (margin) side = *margin;
    return margin.has_value();
}

// Takes the field by reference, so that justify, fixedPitch and wrap share one parser and one
// wording.
bool setFlag(bool& flag, const std::string& value, std::string* reason) {
    const auto given = yesOrNo(value);
    if (!given) *reason = "give true or false (yes, no, on, off)";
    if (given) flag = *given;
    return given.has_value();
}

// A picture's own size: so many pixels an inch, or the resolution its file gives.
bool setDpi(PlacementOptions& placement, const std::string& value, std::string* reason) {
    std::optional<double> dpi;
    if (value != "file") {
        dpi = numberInRange(value, 1, kMostDpi);
        if (!dpi) {
            *reason = "give dots per inch from 1 to " + boundText(kMostDpi) + ", or file";
            return false;
        }
        placement.dpi = *dpi;
    }
    // This replaces a scale chosen by an earlier option.
    placement.sizing = PlacementOptions::Sizing::ownSize;
    return true;
}

bool setScale(PlacementOptions& placement, const std::string& value, std::string* reason) {
    const auto scale = numberInRange(value, kLeastScale, kMostScale);
    if (!scale) {
        *reason = "give dots a picture pixel from " + boundText(kLeastScale) + " to " +
                  boundText(kMostScale);
        return false;
    }
    // dpi and scale set the same sizing field, so whichever of the two is given last decides the
    // picture's size.
    placement.sizing = PlacementOptions::Sizing::scaled;
    placement.scale = *scale;
    return true;
}

bool setScaling(PlacementOptions& placement, const std::string& value, std::string* reason) {
    // IPP's auto-fit shrinks what does not fit and keeps what does: what pinprint calls auto.
    const auto scaling = scalingNamed(value == "auto-fit" ? "auto" : value);
    if (!scaling) {
        *reason = std::string("choose ") + kScalingChoices;
        return false;
    }
    // Kept apart from sizing, so neither dpi nor scale given before or after it undoes this
    // choice.
    placement.scaling = *scaling;
    return true;
}

// Sets the options for pictures and PDF pages. Returns false with the reason filled in when the
// value does not fit.
bool setPictureOption(PrintOptions& options, PrintOption option, const std::string& value,
                      std::string* reason) {
    switch (option) {
        case PrintOption::pages: {
            // On failure the parser writes the reason itself, so nothing is added here.
            auto pages = image::PageRanges::parse(value, reason);
            if (pages) options.pdfPages = *pages;
            return pages.has_value();
        }
        case PrintOption::dpi:
            return setDpi(options.placement, value, reason);
        case PrintOption::scale:
            return setScale(options.placement, value, reason);
        case PrintOption::scaling:
            return setScaling(options.placement, value, reason);
        case PrintOption::dither: {
            const auto method = image::ditherMethodNamed(value);
            if (!method) *reason = "choose fs, ordered or threshold";
            if (method) options.dither = *method;
            return method.has_value();
        }
        case PrintOption::gamma: {
            const auto gamma = numberInRange(value, image::kMinGamma, image::kMaxGamma);
            if (!gamma) {
                *reason = "give a number from " + boundText(image::kMinGamma) + " to " +
                          boundText(image::kMaxGamma);
            }
            if (gamma) options.gamma = *gamma;
            return gamma.has_value();
        }
        case PrintOption::render: {
            const auto render = renderNamed(value);
            if (!render) *reason = "choose graphics, text or mixed";
            if (render) options.render = *render;
            return render.has_value();
        }
        case PrintOption::textQuality: {
            const auto quality = textQualityNamed(value);
            if (!quality) *reason = "choose letter or draft";
            if (quality) options.textQuality = *quality;
            return quality.has_value();
        }
        // Not reached through setPrintOption, which sends only the options cased above. It would
        // refuse without giving a reason.
        default:
            return false;
    }
}

// Sets the choices for printing text, with the same contract as setPictureOption.
bool setTextOption(TextChoices& text, PrintOption option, const std::string& value,
                   std::string* reason) {
    switch (option) {
        case PrintOption::cpi: {
            // The range alone would let 11, 13 and 14 through, so the three pitches are tested one
            // by one as well.
            const auto cpi = wholeNumberInRange(value, 10, 15);
            if (!cpi || (*cpi != 10 && *cpi != 12 && *cpi != 15)) {
                *reason = "choose 10, 12 or 15";
                return false;
            }
            text.page.charactersPerInch = static_cast<int>(*cpi);
            return true;
        }
        case PrintOption::lpi: {
            const auto lpi = wholeNumberInRange(value, 1, kMostLinesPerInch);
            if (!lpi)
                *reason = "give a whole number from 1 to " + std::to_string(kMostLinesPerInch);
            if (lpi) text.page.linesPerInch = static_cast<int>(*lpi);
            return lpi.has_value();
        }
        // Writes all four sides, so it overrides a single side set earlier, while marginTop and
        // the others given after it change just their own side.
        case PrintOption::margins:
            return setMargins(text.page, value, reason);
        case PrintOption::marginTop:
            return setMargin(text.page.topMarginPoints, value, reason);
        case PrintOption::marginRight:
            return setMargin(text.page.rightMarginPoints, value, reason);
        case PrintOption::marginBottom:
            return setMargin(text.page.bottomMarginPoints, value, reason);
        case PrintOption::marginLeft:
            return setMargin(text.page.leftMarginPoints, value, reason);
        case PrintOption::encoding: {
            const auto charset = textCharsetNamed(value);
            if (!charset) *reason = std::string("choose ") + kTextCharsetChoices;
            if (charset) text.charset = *charset;
            return charset.has_value();
        }
        case PrintOption::justify:
            return setFlag(text.justify, value, reason);
        case PrintOption::fixedPitch:
            return setFlag(text.fixedPitch, value, reason);
        case PrintOption::wrap:
            return setFlag(text.wrap, value, reason);
        // An option added to the enum but to none of the switches ends up here and is refused with
        // no reason set.
        default:
            return false;
    }
}

}  // namespace

bool setPrintOption(PrintOptions& options, PrintOption option, const std::string& value,
                    std::string* reason) {
    switch (option) {
        case PrintOption::pageLength: {
            // Unlike a margin, a page length may be given in dots and must be above zero, as pages
            // are cut by dividing by it.
            const auto length = parseLength(value, {.dots = true, .aboveZero = true}, reason);
            if (length) options.pageLength = *length;
            return length.has_value();
        }
        case PrintOption::copies: {
            // The upper bound also makes the cast to int below lossless.
            const auto copies = wholeNumberInRange(value, 1, kMostCopies);
            if (!copies) *reason = "give a whole number from 1 to " + std::to_string(kMostCopies);
            if (copies) options.copies = static_cast<int>(*copies);
            return copies.has_value();
        }
        // This list must match the cases in setPictureOption: an option missing here falls through
        // to the text options and is refused there.
        case PrintOption::pages:
        case PrintOption::dpi:
        case PrintOption::scale:
        case PrintOption::scaling:
        case PrintOption::dither:
        case PrintOption::gamma:
        case PrintOption::render:
        case PrintOption::textQuality:
            return setPictureOption(options, option, value, reason);
        default:
            return setTextOption(options.text, option, value, reason);
    }
}

// Only joins the pieces, so the spelling must bring its own dashes, as in "--copies 0: give a
// whole number from 1 to 9999".
std::string printOptionMessage(const std::string& spelled, const std::string& value,
                               const std::string& reason) {
    return spelled + " " + value + ": " + reason;
}

}  // namespace host

#include "host/text/text_setup.hpp"

#include <algorithm>
#include <iterator>

#include "host/job/paper_feed.hpp"
#include "host/text/text_encoding.hpp"

namespace host {

namespace {

// The fixed pitches an ESC/P printer selects by command: ESC P, ESC M, ESC g.
struct Pitch {
    std::uint16_t perInch;
    std::uint8_t command;
};
constexpr Pitch kPitches[] = {{10, 0x50}, {12, 0x4D}, {15, 0x67}};
// ESC l counts proportional text's columns at 10 an inch.
constexpr std::uint32_t kProportionalColumnsPerInch = 10;
constexpr std::uint32_t kMostLeftMarginColumns = 255;
constexpr std::uint32_t kPointsPerInch = 72;

// Proportional widths only line up with the printer's relative moves (two width units each)
// in these units: 1/360 in (letter quality, moves of 1/180 in) and 1/240 in (draft, 1/120).
struct Quality {
    std::uint16_t widthUnit;
    std::uint8_t escX;
};
constexpr Quality kQualities[] = {{360, 1}, {240, 0}};

std::string describeUnits(const TextSettings& text) {
    return "fixed_width " + std::to_string(text.fixedWidth) + " at width_unit " +
           std::to_string(text.widthUnit);
}

}  // namespace

std::optional<TextSetup> makeTextSetup(const Profile& profile, bool fixedPitch, std::string* error,
                                       const TextPageOptions& page,
                                       std::vector<std::string>* notes) {
    auto note = [notes](std::string line) {
        if (notes != nullptr) notes->push_back(std::move(line));
    };
    TextSettings text = profile.text;
    if (page.charactersPerInch != 0) {
        const bool known =
            std::any_of(std::begin(kPitches), std::end(kPitches),
                        [&](const Pitch& p) { return p.perInch == page.charactersPerInch; });
        if (known && text.widthUnit % page.charactersPerInch == 0) {
            text.fixedWidth = static_cast<std::uint16_t>(text.widthUnit / page.charactersPerInch);
            fixedPitch = true;
        } else {
            note("cpi " + std::to_string(page.charactersPerInch) +
                 ": the printer has 10, 12 and 15 characters an inch; the profile's pitch prints");
        }
    }
    const std::string where = profile.path + ": ";
    TextSetup setup;
    if (profile.width == 0 || profile.resolution[0] == 0) {
        *error = where + "width and resolution are needed to lay out text";
        return std::nullopt;
    }
    setup.lineWidth = std::uint32_t{profile.width} * text.widthUnit / profile.resolution[0];
    if (page.paperWidthPoints != 0) {
        setup.lineWidth = std::min<std::uint32_t>(
            setup.lineWidth, page.paperWidthPoints * text.widthUnit / kPointsPerInch);
    }
    setup.proportional = !text.widthTable.empty() && !fixedPitch;
    const std::uint32_t feedPerInch = feedUnitsPerInch(profile);
    setup.feedPerInch = feedPerInch;
    if (page.linesPerInch != 0) {
        if (page.linesPerInch > 0 && std::uint32_t(page.linesPerInch) <= feedPerInch) {
            setup.linesPerInch = page.linesPerInch;
        } else {
            note("lpi " + std::to_string(page.linesPerInch) + ": the paper feeds in 1/" +
                 std::to_string(feedPerInch) + " in, at most that many lines an inch; " +
                 std::to_string(kLinesPerInch) + " lines an inch print");
        }
    }
    const auto linesPerInch = static_cast<std::uint64_t>(setup.linesPerInch);
    // The paper's length as a fraction of inches, and the lines between its margins.
    setup.paperLength = page.paperLength;
    const std::uint64_t lengthNumerator =
        page.paperLength ? page.paperLength->nanometres : profile.height;
    const std::uint64_t lengthPerInch =
        page.paperLength ? kNanometresPerInch : profile.resolution[1];
    std::uint64_t margins = std::uint64_t{page.topMarginPoints} + page.bottomMarginPoints;
    auto linesBetween = [&](std::uint64_t marginPoints) -> std::uint64_t {
        const std::uint64_t length = lengthNumerator * kPointsPerInch;
        const std::uint64_t taken = marginPoints * lengthPerInch;
        return length > taken ? linesPerInch * (length - taken) / (kPointsPerInch * lengthPerInch)
                              : 0;
    };
    if (lengthPerInch != 0) {
        if (margins != 0 && linesBetween(margins) == 0) {
            note("page-top " + std::to_string(page.topMarginPoints) + " and page-bottom " +
                 std::to_string(page.bottomMarginPoints) +
                 " leave no line on the page; the margins are left out");
            margins = 0;
        } else {
            setup.topMargin = static_cast<std::uint32_t>(
                (std::uint64_t{page.topMarginPoints} * feedPerInch + kPointsPerInch / 2) /
                kPointsPerInch);
        }
        const std::uint64_t lines = linesBetween(margins);
        if (page.paperLength) {
            setup.linesPerPage = static_cast<int>(std::max<std::uint64_t>(lines, 1));
        } else {
            // The printer's form length, ESC C n, counts lines of 1/6 in whatever the spacing.
            const std::uint64_t sixths = lengthNumerator * kLinesPerInch / lengthPerInch;
            setup.linesPerPage = sixths <= kMostPageLines ? static_cast<int>(lines) : 0;
            setup.formLines = sixths <= kMostPageLines ? static_cast<int>(sixths) : 0;
        }
    }

    std::vector<std::uint8_t>& opening = setup.opening;
    // Appended byte by byte: g++ 12 at -O3 takes a range insert into this short vector for
    // an overrun (-Warray-bounds).
    auto append = [&opening](std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t byte : bytes) opening.push_back(byte);
    };
    // Margins: the left one is the printer's own (ESC l n, n columns of the pitch, 1/10 in
    // when proportional), so that every line and every return to the margin starts there.
    // ESC l counts in the pitch selected when it arrives: it goes out after the pitch.
    auto addMargins = [&](std::uint32_t columnsPerInch) {
        if (page.leftMarginPoints == 0 && page.rightMarginPoints == 0) return;
        const std::uint32_t columns =
            (page.leftMarginPoints * columnsPerInch + kPointsPerInch / 2) / kPointsPerInch;
        const std::uint64_t taken =
            std::uint64_t{columns} * text.widthUnit / columnsPerInch +
            std::uint64_t{page.rightMarginPoints} * text.widthUnit / kPointsPerInch;
        if (columns > kMostLeftMarginColumns || taken + text.widthUnit > setup.lineWidth) {
            note("page-left " + std::to_string(page.leftMarginPoints) + " and page-right " +
                 std::to_string(page.rightMarginPoints) +
                 " leave less than an inch of the printable width; the margins are left out");
            return;
        }
        setup.lineWidth -= static_cast<std::uint32_t>(taken);
        append({0x1B, 0x6C, static_cast<std::uint8_t>(columns)});  // ESC l n
    };
    append({0x1B, 0x40});  // ESC @: the printer's defaults
    for (std::uint8_t byte : kSelectUsa) opening.push_back(byte);
    for (std::uint8_t byte : kSelectItalicTable) opening.push_back(byte);
    if (setup.formLines > 0) append({0x1B, 0x43, static_cast<std::uint8_t>(setup.formLines)});

    const Quality* quality = nullptr;
    for (const Quality& q : kQualities) {
        if (q.widthUnit == text.widthUnit) quality = &q;
    }
    if (setup.proportional) {
        if (quality == nullptr) {
            *error = where + "[text] width_unit " + std::to_string(text.widthUnit) +
                     ": proportional text needs 360 (letter quality) or 240 (draft)";
            return std::nullopt;
        }
        if (text.widthTableRead == text.widthTable && !text.widthTableBytes.empty()) {
            setup.printerData = text.widthTableBytes;
            if (!widthTableHolds(text.widthTable, text.tablePosition, setup.printerData, error)) {
                return std::nullopt;
            }
        } else if (!readProfileWidthTable(text.widthTable, text.tablePosition, &setup.printerData,
                                          error)) {
            return std::nullopt;
        }
        setup.fontWord = text.tablePosition;
        append({0x1B, 0x78, quality->escX, 0x1B, 0x70, 0x01});  // ESC x, ESC p 1
        addMargins(kProportionalColumnsPerInch);
        return setup;
    }

    const Pitch* pitch = nullptr;
    for (const Pitch& p : kPitches) {
        if (std::uint32_t{text.fixedWidth} * p.perInch == text.widthUnit) pitch = &p;
    }
    if (pitch == nullptr) {
        *error = where + "[text] " + describeUnits(text) +
                 " is no pitch the printer has (10, 12 or 15 characters an inch)";
        return std::nullopt;
    }
    setup.fontWord = text.fixedWidth;
    // A 24-pin printer's fixed pitch prints in the quality its width unit names, as its
    // proportional font does; without ESC x it prints in whatever quality the printer was
    // left in, usually draft. Many 9-pin printers have no ESC x, so theirs get none.
    if (quality != nullptr && profile.pins >= 24) append({0x1B, 0x78, quality->escX});
    append({0x1B, pitch->command});
    addMargins(pitch->perInch);
    return setup;
}

}  // namespace host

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

using Notes = std::vector<std::string>*;

void note(Notes notes, std::string line) {
    if (notes != nullptr) notes->push_back(std::move(line));
}

// Appended byte by byte: g++ 12 at -O3 takes a range insert into this short vector for an
// overrun (-Warray-bounds).
void append(std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> more) {
    for (std::uint8_t byte : more) bytes.push_back(byte);
}

// The profile's text settings with the pitch a job asks for (cpi), which makes the text fixed
// pitch; a pitch the printer or the width unit cannot do is left out with a note.
TextSettings withPitch(const TextSettings& profileText, const TextPageOptions& page,
                       bool* fixedPitch, Notes notes) {
    TextSettings text = profileText;
    if (page.charactersPerInch == 0) return text;
    const bool known = std::any_of(std::begin(kPitches), std::end(kPitches), [&](const Pitch& p) {
        return p.perInch == page.charactersPerInch;
    });
    if (known && text.widthUnit % page.charactersPerInch == 0) {
        text.fixedWidth = static_cast<std::uint16_t>(text.widthUnit / page.charactersPerInch);
        *fixedPitch = true;
    } else {
        note(notes, "cpi " + std::to_string(page.charactersPerInch) +
                        ": the printer has 10, 12 and 15 characters an inch; the profile's "
                        "pitch prints");
    }
    return text;
}

// The line spacing a job asks for, when the paper's feed unit can do it.
int chooseLinesPerInch(const TextPageOptions& page, std::uint32_t feedPerInch, Notes notes) {
    if (page.linesPerInch == 0) return kLinesPerInch;
    if (page.linesPerInch > 0 && std::uint32_t(page.linesPerInch) <= feedPerInch) {
        return page.linesPerInch;
    }
    note(notes, "lpi " + std::to_string(page.linesPerInch) + ": the paper feeds in 1/" +
                    std::to_string(feedPerInch) + " in, at most that many lines an inch; " +
                    std::to_string(kLinesPerInch) + " lines an inch print");
    return kLinesPerInch;
}

// The page's length in lines between its top and bottom margins, its top margin in feed units
// and the form length the printer is told: from the paper's length when the job gives one
// (its pages then end by ESC J feeds), else from the profile's page (ended by form feeds).
void layOutPage(const Profile& profile, const TextPageOptions& page, TextSetup* setup,
                Notes notes) {
    const auto linesPerInch = static_cast<std::uint64_t>(setup->linesPerInch);
    // The paper's length as a fraction of inches.
    const std::uint64_t lengthNumerator =
        setup->paperLength ? setup->paperLength->nanometres : profile.height;
    const std::uint64_t lengthPerInch =
        setup->paperLength ? kNanometresPerInch : profile.resolution[1];
    if (lengthPerInch == 0) return;
    auto linesBetween = [&](std::uint64_t marginPoints) -> std::uint64_t {
        const std::uint64_t length = lengthNumerator * kPointsPerInch;
        const std::uint64_t taken = marginPoints * lengthPerInch;
        return length > taken ? linesPerInch * (length - taken) / (kPointsPerInch * lengthPerInch)
                              : 0;
    };
    std::uint64_t margins = std::uint64_t{page.topMarginPoints} + page.bottomMarginPoints;
    if (margins != 0 && linesBetween(margins) == 0) {
        note(notes, "page-top " + std::to_string(page.topMarginPoints) + " and page-bottom " +
                        std::to_string(page.bottomMarginPoints) +
                        " leave no line on the page; the margins are left out");
        margins = 0;
    } else {
        setup->topMargin = static_cast<std::uint32_t>(
            (std::uint64_t{page.topMarginPoints} * setup->feedPerInch + kPointsPerInch / 2) /
            kPointsPerInch);
    }
    const std::uint64_t lines = linesBetween(margins);
    if (setup->paperLength) {
        setup->linesPerPage = static_cast<int>(std::max<std::uint64_t>(lines, 1));
    } else {
        // The printer's form length, ESC C n, counts lines of 1/6 in whatever the spacing.
        const std::uint64_t sixths = lengthNumerator * kLinesPerInch / lengthPerInch;
        setup->linesPerPage = sixths <= kMostPageLines ? static_cast<int>(lines) : 0;
        setup->formLines = sixths <= kMostPageLines ? static_cast<int>(sixths) : 0;
    }
}

// The margins at the sides: the left one is the printer's own (ESC l n, n columns of the pitch,
// 1/10 in when proportional), so that every line and every return to the margin starts there,
// and both narrow the line. ESC l counts in the pitch selected when it arrives: it goes out
// after the pitch. Margins that leave less than an inch are left out with a note.
void addSideMargins(const TextPageOptions& page, std::uint16_t widthUnit,
                    std::uint32_t columnsPerInch, TextSetup* setup, Notes notes) {
    if (page.leftMarginPoints == 0 && page.rightMarginPoints == 0) return;
    const std::uint32_t columns =
        (page.leftMarginPoints * columnsPerInch + kPointsPerInch / 2) / kPointsPerInch;
    const std::uint64_t taken = std::uint64_t{columns} * widthUnit / columnsPerInch +
                                std::uint64_t{page.rightMarginPoints} * widthUnit / kPointsPerInch;
    if (columns > kMostLeftMarginColumns || taken + widthUnit > setup->lineWidth) {
        note(notes, "page-left " + std::to_string(page.leftMarginPoints) + " and page-right " +
                        std::to_string(page.rightMarginPoints) +
                        " leave less than an inch of the printable width; the margins are left "
                        "out");
        return;
    }
    setup->lineWidth -= static_cast<std::uint32_t>(taken);
    append(setup->opening, {0x1B, 0x6C, static_cast<std::uint8_t>(columns)});  // ESC l n
}

const Quality* qualityOf(std::uint16_t widthUnit) {
    for (const Quality& q : kQualities) {
        if (q.widthUnit == widthUnit) return &q;
    }
    return nullptr;
}

// The proportional font: its width table as the printer data, letter quality or draft as the
// width unit says, then ESC p 1.
bool selectProportional(const Profile& profile, const TextSettings& text, TextSetup* setup,
                        std::string* error) {
    const Quality* quality = qualityOf(text.widthUnit);
    if (quality == nullptr) {
        *error = profile.path + ": [text] width_unit " + std::to_string(text.widthUnit) +
                 ": proportional text needs 360 (letter quality) or 240 (draft)";
        return false;
    }
    if (text.widthTableRead == text.widthTable && !text.widthTableBytes.empty()) {
        setup->printerData = text.widthTableBytes;
        if (!widthTableHolds(text.widthTable, text.tablePosition, setup->printerData, error)) {
            return false;
        }
    } else if (!readProfileWidthTable(text.widthTable, text.tablePosition, &setup->printerData,
                                      error)) {
        return false;
    }
    setup->fontWord = text.tablePosition;
    append(setup->opening, {0x1B, 0x78, quality->escX, 0x1B, 0x70, 0x01});  // ESC x, ESC p 1
    return true;
}

// The fixed pitch of the profile's (or the job's) fixed width; the pitch it selects, or
// nothing when it is none of the printer's.
const Pitch* selectFixedPitch(const Profile& profile, const TextSettings& text, TextSetup* setup,
                              std::string* error) {
    const Pitch* pitch = nullptr;
    for (const Pitch& p : kPitches) {
        if (std::uint32_t{text.fixedWidth} * p.perInch == text.widthUnit) pitch = &p;
    }
    if (pitch == nullptr) {
        *error = profile.path + ": [text] " + describeUnits(text) +
                 " is no pitch the printer has (10, 12 or 15 characters an inch)";
        return nullptr;
    }
    setup->fontWord = text.fixedWidth;
    // A 24-pin printer's fixed pitch prints in the quality its width unit names, as its
    // proportional font does; without ESC x it prints in whatever quality the printer was
    // left in, usually draft. Many 9-pin printers have no ESC x, so theirs get none.
    const Quality* quality = qualityOf(text.widthUnit);
    if (quality != nullptr && profile.pins >= 24)
        append(setup->opening, {0x1B, 0x78, quality->escX});
    append(setup->opening, {0x1B, pitch->command});
    return pitch;
}

}  // namespace

std::optional<TextSetup> makeTextSetup(const Profile& profile, bool fixedPitch, std::string* error,
                                       const TextPageOptions& page,
                                       std::vector<std::string>* notes) {
    const TextSettings text = withPitch(profile.text, page, &fixedPitch, notes);
    if (profile.width == 0 || profile.resolution[0] == 0) {
        *error = profile.path + ": width and resolution are needed to lay out text";
        return std::nullopt;
    }
    TextSetup setup;
    setup.lineWidth = std::uint32_t{profile.width} * text.widthUnit / profile.resolution[0];
    if (page.paperWidthPoints != 0) {
        setup.lineWidth = std::min<std::uint32_t>(
            setup.lineWidth, page.paperWidthPoints * text.widthUnit / kPointsPerInch);
    }
    setup.proportional = !text.widthTable.empty() && !fixedPitch;
    setup.feedPerInch = feedUnitsPerInch(profile);
    setup.linesPerInch = chooseLinesPerInch(page, setup.feedPerInch, notes);
    if (page.paperLength) {
        setup.paperLength = onGrid(*page.paperLength, profile.resolution[1], error);
        if (!setup.paperLength) return std::nullopt;
    }
    layOutPage(profile, page, &setup, notes);

    append(setup.opening, {0x1B, 0x40});  // ESC @: the printer's defaults
    for (std::uint8_t byte : kSelectUsa) setup.opening.push_back(byte);
    for (std::uint8_t byte : kSelectItalicTable) setup.opening.push_back(byte);
    if (setup.formLines > 0) {
        append(setup.opening, {0x1B, 0x43, static_cast<std::uint8_t>(setup.formLines)});
    }
    if (setup.proportional) {
        if (!selectProportional(profile, text, &setup, error)) return std::nullopt;
        addSideMargins(page, text.widthUnit, kProportionalColumnsPerInch, &setup, notes);
        return setup;
    }
    const Pitch* pitch = selectFixedPitch(profile, text, &setup, error);
    if (pitch == nullptr) return std::nullopt;
    addSideMargins(page, text.widthUnit, pitch->perInch, &setup, notes);
    return setup;
}

}  // namespace host

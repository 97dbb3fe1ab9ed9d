#include "host/text/text_setup.hpp"

#include "host/text/text_encoding.hpp"

namespace host {

namespace {

// The fixed pitches an ESC/P printer selects by command: ESC P, ESC M, ESC g.
struct Pitch {
    std::uint16_t perInch;
    std::uint8_t command;
};
constexpr Pitch kPitches[] = {{10, 0x50}, {12, 0x4D}, {15, 0x67}};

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

std::optional<TextSetup> makeTextSetup(const Profile& profile, bool fixedPitch,
                                       std::string* error) {
    const TextSettings& text = profile.text;
    const std::string where = profile.path + ": ";
    TextSetup setup;
    if (profile.width == 0 || profile.resolution[0] == 0) {
        *error = where + "width and resolution are needed to lay out text";
        return std::nullopt;
    }
    setup.lineWidth = std::uint32_t{profile.width} * text.widthUnit / profile.resolution[0];
    setup.proportional = !text.widthTable.empty() && !fixedPitch;
    // ESC J counts 1/180 in on 24-pin printers and 1/216 in on 9-pin ones.
    setup.feedPerLine = (profile.pins >= 24 ? 180u : 216u) / kLinesPerInch;
    if (profile.resolution[1] != 0) {
        const std::uint32_t lines =
            std::uint32_t{profile.height} * kLinesPerInch / profile.resolution[1];
        setup.linesPerPage = lines <= kMostPageLines ? static_cast<int>(lines) : 0;
    }

    std::vector<std::uint8_t>& opening = setup.opening;
    // Appended byte by byte: g++ 12 at -O3 takes a range insert into this short vector for
    // an overrun (-Warray-bounds).
    auto append = [&opening](std::initializer_list<std::uint8_t> bytes) {
        for (std::uint8_t byte : bytes) opening.push_back(byte);
    };
    append({0x1B, 0x40});  // ESC @: the printer's defaults
    for (std::uint8_t byte : kSelectUsa) opening.push_back(byte);
    for (std::uint8_t byte : kSelectItalicTable) opening.push_back(byte);
    if (setup.linesPerPage > 0) append({0x1B, 0x43, static_cast<std::uint8_t>(setup.linesPerPage)});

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
        if (!readProfileWidthTable(text.widthTable, text.tablePosition, &setup.printerData,
                                   error)) {
            return std::nullopt;
        }
        setup.fontWord = text.tablePosition;
        append({0x1B, 0x78, quality->escX, 0x1B, 0x70, 0x01});  // ESC x, ESC p 1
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
    return setup;
}

}  // namespace host

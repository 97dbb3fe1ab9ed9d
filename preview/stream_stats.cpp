/*
 * Adds up what a print stream costs page by page, and estimates its time. StatsTally is told of
 * characters, bit-image columns, carriage returns and feeds; it groups the ink into head passes
 * and charges time at the rates in PrinterSpeeds, which are typical figures that a profile may
 * replace. A pass is charged for its travel and idle moves when it closes, so endPage closes the
 * open one before storing the page. The stored pages are then summed and laid out as a table.
 */
#include "preview/stream_stats.hpp"

#include <toml++/toml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "preview/file_bytes.hpp"
#include "preview/profile_file.hpp"
#include "preview/stats_tally.hpp"

namespace preview {

namespace {

constexpr double kMostSpeed = 1e9;
constexpr std::size_t kPitches = 5;  // 10, 12, 15, 17, 20 an inch

// How the printer's speed index of a pitch goes: 0 for 10 an inch (and proportional) up to
// 4 for 20.
std::size_t pitchIndex(const PrinterState& state) {
    if (state.proportional || state.characterPitch) return 0;
    if (state.condensed) return state.pitch == 12 ? 4 : 3;
    return state.pitch == 12 ? 1 : state.pitch == 15 ? 2 : 0;
}

bool readSpeed(const toml::node& node, const std::string& path, const std::string& field,
               double* out, std::string* error) {
    const auto value = node.value<double>();
    // The range is tested in the negative so that NaN, which fails every comparison, is refused
    // along with zero, negative and infinite values. The speeds end up as divisors, so zero must
    // not get through.
    if (!value || !(*value > 0 && *value <= kMostSpeed)) {
        *error = path + ": " + field + " must be a number above 0";
        return false;
    }
    *out = *value;
    return true;
}

bool readPitches(const toml::table& speed, const char* key, const std::string& path,
                 std::array<double, 5>* out, std::string* error) {
    const toml::node* node = speed.get(key);
    // A missing list is no error: the typical figures already in `out` stay.
    if (node == nullptr) return true;
    const toml::array* list = node->as_array();
    const std::string field = std::string("speed.") + key;
    if (list == nullptr || list->size() != kPitches) {
        *error =
            path + ": " + field + " must list characters a second at 10, 12, 15, 17 and 20 an inch";
        return false;
    }
    for (std::size_t i = 0; i < kPitches; ++i) {
        // A bad entry leaves the earlier ones already overwritten; the caller then drops the whole
        // PrinterSpeeds. The length test above makes get(i) non-null.
        if (!readSpeed(*list->get(i), path, field, &(*out)[i], error)) return false;
    }
    return true;
}

std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

PrinterSpeeds typicalSpeeds(std::uint32_t pins) {
    PrinterSpeeds speeds;
    if (pins >= 24) {
        // A 24-pin office printer: 300 characters a second in draft at 10 an inch, 100 in
        // letter quality; graphics at the letter-quality head speed, 8.3 in a second.
        speeds.draftCps = {300, 360, 450, 514, 600};
        speeds.letterQualityCps = {100, 120, 150, 171, 200};
        speeds.columnsPerSecond = {{60, 1500}, {120, 1500}, {180, 1500}, {360, 1500}};
        speeds.lineFeedSeconds = 0.045;
    } else {
        // A 9-pin printer: 200 characters a second in draft, 40 in near letter quality;
        // bit images at 8 in a second.
        speeds.draftCps = {200, 240, 300, 343, 400};
        // The rates grow with the pitch so that the head speed stays the same: 40 / 10 and 80 / 20
        // are both 4 inches a second.
        speeds.letterQualityCps = {40, 48, 60, 69, 80};
        // Density times 8 inches: 60 x 8 = 480 and 120 x 8 = 960. At 240 the rate stays 960, so
        // the head goes at 4 inches a second.
        speeds.columnsPerSecond = {{60, 480}, {72, 576}, {120, 960}, {240, 960}};
        speeds.lineFeedSeconds = 0.06;
    }
    return speeds;
}

std::optional<PrinterSpeeds> readProfileSpeeds(const std::string& path, std::string* error) {
    const std::optional<toml::table> parsed = readProfileFile(path, error);
    if (!parsed) return std::nullopt;
    const toml::table& root = *parsed;
    const auto pins = root["pins"].value<std::int64_t>();
    // The typical figures come first and the profile's are laid over them, so a field left out
    // keeps its family's value. A profile with no usable pin count is taken as a 24-pin printer.
    PrinterSpeeds speeds = typicalSpeeds(pins && *pins > 0 ? std::uint32_t(*pins) : 24);
    const toml::node* node = root.get("speed");
    if (node == nullptr) return speeds;
    const toml::table* speed = node->as_table();
    if (speed == nullptr) {
        *error = path + ": speed must be a table";
        return std::nullopt;
    }
    for (const auto& [key, value] : *speed) {
        const std::string field = "speed." + std::string(key.str());
        // Known names, passed over here so that they do not end as unknown fields; readPitches
        // reads them after the loop.
        if (key == "draft_cps" || key == "letter_quality_cps") continue;
        if (key == "line_feed_ms") {
            if (!readSpeed(value, path, field, &speeds.lineFeedSeconds, error)) return std::nullopt;
            // The profile gives milliseconds and the field holds seconds: 45 becomes 0.045.
            speeds.lineFeedSeconds /= 1000;
        } else if (key == "link_bytes_per_second") {
            if (!readSpeed(value, path, field, &speeds.linkBytesPerSecond, error)) {
                return std::nullopt;
            }
        } else if (key == "columns_per_second") {
            const toml::table* densities = value.as_table();
            if (densities == nullptr) {
                *error =
                    path + ": " + field + " must be a table of columns an inch = columns a second";
                return std::nullopt;
            }
            // The profile's densities replace the typical ones as a whole and are not merged with
            // them.
            speeds.columnsPerSecond.clear();
            for (const auto& [density, rate] : *densities) {
                const std::string name = field + "." + std::string(density.str());
                const std::string digits(density.str());
                char* end = nullptr;
                const unsigned long dpi = std::strtoul(digits.c_str(), &end, 10);
                double columns = 0;
                // A name such as "12x" stops strtoul at the x, an empty one gives 0, and "-5"
                // wraps round to a huge number, so each is refused.
                if (*end != '\0' || dpi == 0 || dpi > 3600) {
                    *error = path + ": " + name + " must be named by a density from 1 to 3600";
                    return std::nullopt;
                }
                if (!readSpeed(rate, path, name, &columns, error)) return std::nullopt;
                speeds.columnsPerSecond[std::uint32_t(dpi)] = columns;
            }
        } else {
            *error = path + ": " + field + ": unknown field";
            return std::nullopt;
        }
    }
    if (!readPitches(*speed, "draft_cps", path, &speeds.draftCps, error) ||
        !readPitches(*speed, "letter_quality_cps", path, &speeds.letterQualityCps, error)) {
        return std::nullopt;
    }
    return speeds;
}

void PageStats::add(const PageStats& other) {
    bytes += other.bytes;
    passes += other.passes;
    headTravel += other.headTravel;
    paperFeed += other.paperFeed;
    printSeconds += other.printSeconds;
    linkSeconds += other.linkSeconds;
}

PageStats StreamStats::total() const {
    PageStats sum;
    for (const PageStats& page : pages) sum.add(page);
    // The pages' estimates each take the slower of mechanism and link; so does the total.
    double seconds = 0;
    for (const PageStats& page : pages) seconds += page.seconds();
    // Two pages of 10 s printing with 2 s link, and 3 s with 8 s, sum to 13 and 10, yet take 10 +
    // 8 = 18. Raising printSeconds to 18 makes seconds() give that for the total, where it is no
    // longer the mechanism's time alone.
    sum.printSeconds = std::max(sum.printSeconds, seconds);
    return sum;
}

std::string describeStats(const StreamStats& stats) {
    std::string out = "page      bytes  passes  head travel in  paper feed in  time s (estimate)\n";
    auto line = [&out](const std::string& name, const PageStats& page) {
        char text[160];
        // The casts make the 64-bit counts fit %llu whatever type the platform uses for them.
        std::snprintf(text, sizeof text, "%-5s %10llu %7llu %15s %14s %8s\n", name.c_str(),
                      static_cast<unsigned long long>(page.bytes),
                      static_cast<unsigned long long>(page.passes),
                      fixed(page.headTravel, 1).c_str(), fixed(page.paperFeed, 2).c_str(),
                      fixed(page.seconds(), 1).c_str());
        out += text;
    };
    for (std::size_t i = 0; i < stats.pages.size(); ++i)
        line(std::to_string(i + 1), stats.pages[i]);
    line("all", stats.total());
    return out;
}

// Ink joins the open pass while it stays on the same line with no carriage return between;
// otherwise the old pass is closed and a new one opened. Overprinting a line after a carriage
// return therefore counts as a second pass.
void StatsTally::ink(const PrinterState& state, Units x0, Units x1, Units y) {
    if (!passOpen_ || returned_ || y != passY_) {
        closePass();
        passOpen_ = true;
        returned_ = false;
        passY_ = y;
        passLeft_ = x0;
        passRight_ = x1;
        passPrinted_ = std::max<Units>(0, x1 - x0);
        // The direction is fixed by the state at the first ink; a change during the pass counts
        // from the next one.
        passUnidirectional_ = state.unidirectional;
        ++page_.passes;
        return;
    }
    passLeft_ = std::min(passLeft_, x0);
    passRight_ = std::max(passRight_, x1);
    passPrinted_ += std::max<Units>(0, x1 - x0);
}

void StatsTally::closePass() {
    if (!passOpen_) return;
    const Units width = std::max<Units>(0, passRight_ - passLeft_);
    page_.headTravel += double(width) / kUnitsPerInch;
    // Where nothing prints the head moves at its fastest: over the gaps inside the pass, and
    // to where the pass begins. A pass left to right begins at its left end, so the head
    // goes back for it; in both directions it begins at the end nearer the head.
    Units idle = std::max<Units>(0, width - passPrinted_);
    const Units toLeft = std::abs(head_ - passLeft_), toRight = std::abs(head_ - passRight_);
    // With the head at 20000 and a pass from 2160 to 12960, the ways are 17840 and 7040: the pass
    // runs right to left and leaves the head at 2160. A unidirectional one goes back the 17840 and
    // ends at 12960.
    if (passUnidirectional_ || toLeft <= toRight) {
        idle += toLeft;
        head_ = passRight_;
    } else {
        idle += toRight;
        head_ = passLeft_;
    }
    page_.printSeconds += double(idle) / kUnitsPerInch / speeds_.idleInchesPerSecond();
    passOpen_ = false;
}

void StatsTally::character(const PrinterState& state, Units x, Units y, Units advance) {
    if (stats_ == nullptr) return;
    ink(state, x, x + advance, y);
    const auto& cps = state.letterQuality ? speeds_.letterQualityCps : speeds_.draftCps;
    const double doubled = state.doubleWidth || state.doubleWidthLine ? 2 : 1;
    // A double-height character is taller than the head: it prints in two passes.
    const double tall = state.doubleHeight ? 2 : 1;
    // Double width and double height each double the time: at 100 characters a second, a character
    // with both takes 4 / 100 = 0.04 s.
    page_.printSeconds += doubled * tall / cps[pitchIndex(state)];
}

void StatsTally::columns(const PrinterState& state, Units x0, Units x1, Units y, std::uint32_t dpi,
                         std::uint64_t count) {
    // An empty speed table must stop here, as there would be no entry for `rate` to point to.
    if (stats_ == nullptr || count == 0 || speeds_.columnsPerSecond.empty()) return;
    ink(state, x0, x1, y);
    // upper_bound finds the first density above dpi and the step back gives the one at or below
    // it: with 60, 72, 120 and 240, a dpi of 90 takes the rate of 72. Below the lowest density
    // there is no step back, so 50 takes the rate of 60.
    auto rate = speeds_.columnsPerSecond.upper_bound(dpi);
    if (rate != speeds_.columnsPerSecond.begin()) --rate;
    page_.printSeconds += double(count) / rate->second;
}

void StatsTally::carriageReturn() {
    // The pass stays open until the next ink, or the page's end, closes it, so a carriage return
    // with nothing after it adds no pass.
    if (passOpen_) returned_ = true;
}

void StatsTally::feed(Units distance) {
    if (stats_ == nullptr || distance <= 0) return;
    const double inches = double(distance) / kUnitsPerInch;
    page_.paperFeed += inches;
    // An inch is six line feeds of 1/6 inch: at 0.045 s each, 0.27 s.
    page_.printSeconds += inches * 6 * speeds_.lineFeedSeconds;
}

void StatsTally::endPage(std::size_t endByte) {
    if (stats_ == nullptr) return;
    closePass();
    // The min gives 0 bytes, not a wrapped unsigned number, should endByte lie before the page's
    // start.
    page_.bytes = endByte - std::min(endByte, pageStart_);
    page_.linkSeconds = double(page_.bytes) / speeds_.linkBytesPerSecond;
    stats_->pages.push_back(page_);
    // The head's place is not reset, so the next page's first idle move starts from where this
    // page left it.
    page_ = PageStats{};
    pageStart_ = endByte;
}

}  // namespace preview

// What a stream costs on paper: for each page the bytes, the head passes, how far the head
// travels and the paper feeds, and an estimate of the printing time from the printer's
// speeds. Estimates, not measurements: a printer's speeds are typical figures of its family
// unless its profile's [speed] table gives its own.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace preview {

// How fast a printer prints, for the time estimates.
struct PrinterSpeeds {
    // Characters a second at 10, 12, 15, 17 and 20 characters an inch (proportional text
    // counts as 10), in draft and in letter quality.
    std::array<double, 5> draftCps{};
    std::array<double, 5> letterQualityCps{};
    // Bit-image columns a second by density (columns an inch); a density between two
    // figures takes the lower one's.
    std::map<std::uint32_t, double> columnsPerSecond;
    double lineFeedSeconds = 0;               // one 1/6 inch line feed
    double linkBytesPerSecond = 115200 / 10;  // 115,200 baud serial: 10 bits a byte

    // How fast the head moves where it prints nothing (to a pass's start, over a gap): its
    // fastest, draft at 10 characters an inch.
    double idleInchesPerSecond() const { return draftCps[0] / 10; }
};

// Typical figures for 9-pin (fewer than 24 pins) and 24-pin printers.
PrinterSpeeds typicalSpeeds(std::uint32_t pins);

// A profile's [speed] table over its family's typical figures; every field is optional.
// Nothing and one line naming the file and field when the table is wrong.
std::optional<PrinterSpeeds> readProfileSpeeds(const std::string& path, std::string* error);

struct PageStats {
    std::uint64_t bytes = 0;
    std::uint64_t passes = 0;  // lines the head printed (a text line, a bit-image band)
    double headTravel = 0;     // inches the head moved while printing
    double paperFeed = 0;      // inches
    double printSeconds = 0;   // the mechanism: characters, columns and feeds
    double linkSeconds = 0;    // the bytes over the printer's link
    // The printer buffers what arrives, so the slower of the two sets the pace.
    double seconds() const { return printSeconds > linkSeconds ? printSeconds : linkSeconds; }
    void add(const PageStats& other);
};

struct StreamStats {
    std::vector<PageStats> pages;
    PageStats total() const;
};

// The figures as a table: a line a page and one for the whole stream.
std::string describeStats(const StreamStats& stats);

}  // namespace preview

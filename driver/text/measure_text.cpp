// Text width measurement: how wide a run of printer text prints in the current font, fixed
// pitch or proportional, with the backspace placeholders of proportional runs filled in.
#include "driver/text/measure_text.hpp"

#include <cstdint>

#include "driver/base/host_calls.hpp"
#include "driver/base/module_runtime.hpp"
#include "driver/base/module_windows.hpp"
#include "interface/host_interface.hpp"

namespace driver {

namespace {

constexpr std::uint8_t kBackspace = 0x08;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kFirstPrintable = 0x20;
constexpr std::uint8_t kNational = 0x52;     // ESC R n c, then three bytes
constexpr std::uint8_t kGraphic = 0x74;      // ESC t x c, then three bytes
constexpr std::uint8_t kPlaceholder = 0x5C;  // ESC \ nL nH

// Bytes of a sequence behind its command byte.
constexpr std::uint32_t kCharacterTail = 5;    // n (or x), c and three skipped bytes
constexpr std::uint32_t kPlaceholderTail = 2;  // nL and nH

// A font's width table as window::widths shows it, starting at position T. Positions past the
// window's end (the end of the printer data block) have width 0 and are never read; as a
// window shows at most 64 KiB, that covers T + index beyond 0xFFFF as well.
class WidthTable {
  public:
    WidthTable(const std::uint8_t* shown, std::uint32_t shownBytes, std::uint16_t start)
        : shown_(shown), shownBytes_(shownBytes), start_(start) {}

    std::uint16_t width(std::uint32_t index) const {
        const std::uint32_t position = start_ + index;
        return position < shownBytes_ ? shown_[position] : 0;
    }

  private:
    const std::uint8_t* shown_;
    std::uint32_t shownBytes_;
    std::uint32_t start_;
};

// Maps the printer data into window::widths (one mapWindow, one windowPointer) and resolves all
// of what the window shows at once, so that every width is a plain bounds-checked read.
WidthTable mapWidthTable(std::uint16_t start) {
    const Addr base = host::mapAndPoint(host::printerDataHandle(), window::widths);
    const std::uint32_t limit = addressSpace().segmentLimit(platform::segmentOf(base));
    const std::uint32_t offset = platform::offsetOf(base);
    const std::uint32_t shownBytes = limit > offset ? limit - offset : 0;
    return WidthTable(shownBytes == 0 ? nullptr : resolve(base, shownBytes), shownBytes, start);
}

// Position k of `c` in nationalChars, or -1 when the set does not replace that code.
int nationalPosition(std::uint8_t c) {
    for (int k = 0; k < 12; ++k) {
        if (gState.nationalChars[k] == c) return k;
    }
    return -1;
}

// Every element counts w, a backspace -w; a national or graphic sequence counts w for all
// seven bytes, also when the run's end cuts it off behind its command byte. Any other byte,
// control bytes included, counts like a printable one. Nothing is written.
std::uint16_t measureFixed(const std::uint8_t* run, std::uint32_t length, std::uint8_t w) {
    std::uint16_t total = 0;
    // Wider than the length, so that a sequence near 0xFFFF carries it past the end instead
    // of wrapping round to the run's start.
    std::uint32_t position = 0;
    while (position < length) {
        total = static_cast<std::uint16_t>(total + w);
        const std::uint8_t byte = run[position++];
        if (byte == kBackspace) {
            total = static_cast<std::uint16_t>(total - 2 * w);
        } else if (byte == kEscape && position < length &&
                   (run[position] == kNational || run[position] == kGraphic)) {
            position += kCharacterTail + 1;
        }
    }
    return total;
}

// Widths from the table; placeholders take back the width of the element before them and
// receive the move that returns the print head over it. Measuring stops at a sequence the
// run's end cuts off, so that nothing outside the run is read or written.
std::uint16_t measureProportional(std::uint8_t* run, std::uint32_t length,
                                  const WidthTable& table) {
    std::uint16_t total = 0;
    // A placeholder with no element before it (first in the run, or right after another
    // placeholder) takes back nothing.
    std::uint16_t previous = 0;
    auto add = [&](std::uint16_t width) {
        previous = width;
        total = static_cast<std::uint16_t>(total + width);
    };
    std::uint32_t position = 0;
    while (position < length) {
        const std::uint8_t byte = run[position];
        if (byte >= kFirstPrintable) {
            add(table.width(byte - kFirstPrintable));
            ++position;
            continue;
        }
        if (byte != kEscape) {
            add(0);  // a control byte (BS too) prints nothing here; step over it
            ++position;
            continue;
        }
        if (++position == length) break;  // a final ESC adds nothing
        const std::uint8_t command = run[position];
        if (command == kNational || command == kGraphic) {
            if (length - position <= kCharacterTail) break;  // cut off: stop here
            const std::uint8_t c = run[position + 2];
            if (command == kGraphic) {
                add(table.width(hostif::widthTable::graphicBase + c));
            } else {
                const std::uint8_t set = run[position + 1];
                const int k = nationalPosition(c);
                add(k < 0 ? 0
                          : table.width(hostif::widthTable::nationalBase +
                                        hostif::widthTable::nationalSetEntries * set + k));
            }
            position += kCharacterTail + 1;
        } else if (command == kPlaceholder) {
            if (length - position <= kPlaceholderTail) break;  // cut off: write nothing
            total = static_cast<std::uint16_t>(total - previous);
            // The printer moves in units of two width units: half the width, leftwards.
            const auto move = static_cast<std::uint16_t>(-(previous >> 1));
            run[position + 1] = static_cast<std::uint8_t>(move);
            run[position + 2] = static_cast<std::uint8_t>(move >> 8);
            previous = 0;
            position += kPlaceholderTail + 1;
        }
        // Any other command byte is measured next as a byte of its own.
    }
    return total;
}

}  // namespace

std::uint16_t measureText(Addr run, std::uint16_t length) {
    const auto font = static_cast<std::uint8_t>(host::currentFont());
    const std::uint16_t word = host::fontWord(font);
    if (host::pitchFlag() == 0) {
        const std::uint8_t* bytes = length == 0 ? nullptr : resolve(run, length);
        return measureFixed(bytes, length, static_cast<std::uint8_t>(word));
    }
    const WidthTable table = mapWidthTable(word);
    std::uint8_t* bytes = length == 0 ? nullptr : resolve(run, length);
    return measureProportional(bytes, length, table);
}

}  // namespace driver

/*
 * Follows a text stream as a printer would, moving a head position by character widths and by the
 * move commands, and closes a PrintedLine at each carriage return. Paper feed gathers between
 * lines and is credited to the next line that prints something. The chosen national set and
 * character table decide which width entry a byte uses. An unknown byte or command stops the
 * reading with an error.
 */
#include "tests/support/escp_text_reader.hpp"

#include <algorithm>

namespace testing_support {

namespace {

constexpr std::uint8_t kNationalCodes[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                             0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};

// Gives the byte's place, 0 to 11, among the codes a national set replaces, or -1. The order of
// the list matters, since print adds this place to an index into the width table.
int nationalPosition(std::uint8_t byte) {
    for (int k = 0; k < 12; ++k) {
        if (kNationalCodes[k] == byte) return k;
    }
    return -1;
}

class Printer {
  public:
    Printer(const std::vector<std::uint8_t>& table, std::int32_t fixedWidth)
        : table_(table), fixedWidth_(fixedWidth) {}

    ReadText read(const std::vector<std::uint8_t>& s) {
        std::size_t i = 0;
        // Past the end of the stream an argument reads as -1 instead of touching memory outside
        // it.
        auto arg = [&](std::size_t k) -> int { return i + k < s.size() ? s[i + k] : -1; };
        while (i < s.size() && result_.error.empty()) {
            const std::uint8_t b = s[i];
            if (b == 0x1B) {
                const int command = arg(1);
                // Most commands handled here are ESC, a letter and one argument; the cases below
                // change the length where that differs.
                std::size_t length = 3;
                switch (command) {
                    case 0x40:
                    case 0x50:
                    case 0x4D:
                    case 0x67:
                        length = 2;
                        break;
                    case 0x52:
                        set_ = arg(2);
                        break;
                    case 0x74:
                        table_number_ = arg(2);
                        break;
                    case 0x43:
                    case 0x78:
                    case 0x70:
                    case 0x6C:  // ESC l: the left margin, where x counts from
                        break;
                    case 0x4A:
                        feed_ += static_cast<std::uint32_t>(arg(2));
                        break;
                    case 0x5C: {
                        // The cast makes the 16-bit argument signed: bytes 0xF6 0xFF are -10,
                        // which moves the head 20 width units left.
                        length = 4;
                        const auto move = static_cast<std::int16_t>(arg(2) | arg(3) << 8);
                        x_ += 2 * move;  // a move unit is two width units
                        ++line_.moves;
                        break;
                    }
                    case 0x24:
                        // An absolute move replaces the position: argument 60, one inch, puts the
                        // head at 360 width units.
                        x_ = 6 * (arg(2) | arg(3) << 8);
                        length = 4;
                        break;  // 1/60 in
                    default:
                        fail(i);
                        break;
                }
                i += length;
            } else if (b == 0x0D) {
                endLine();
                ++i;
            } else if (b == 0x0C) {
                ++result_.formFeeds;
                // Feed before a form feed is dropped, so the next line's feedBefore counts from
                // the top of its page.
                feed_ = 0;
                ++i;
            } else if (b == 0x08) {
                x_ -= fixedWidth_;
                ++i;
            } else if (b >= 0x20) {
                print(b);
                ++i;
            } else {
                fail(i);
            }
        }
        // Only a carriage return stores a line, so characters after the last one would otherwise
        // be lost unnoticed.
        if (printed_) result_.error = "the stream ends inside a line";
        return result_;
    }

  private:
    void print(std::uint8_t b) {
        const int k = nationalPosition(b);
        std::int32_t index = b - 0x20;
        bool special = false;
        if (set_ > 0 && k >= 0) {
            // Set 1 starts at 0x53 + 12 = 95, just after the entry for 0x7E at 94; each further
            // set takes the next 12 entries.
            index = 0x53 + 12 * set_ + k;
            special = true;
        } else if (table_number_ == 1 && b >= 0x80) {
            index = b + 0x6E;
            special = true;
        }
        // Taken before the advance, so it is the left edge of the space.
        if (b == 0x20 && line_.firstGap < 0) line_.firstGap = x_;
        // With a table, a character beyond its end has no width and leaves the head where it was.
        x_ += table_.empty()
                  ? fixedWidth_
                  : (index < static_cast<std::int32_t>(table_.size()) ? table_[index] : 0);
        line_.maxX = std::max(line_.maxX, x_);
        line_.text += special ? '*' : static_cast<char>(b);
        // Only the line's first character takes the feed; feed that comes later in the line is
        // kept for the next one.
        if (!printed_) {
            line_.feedBefore = feed_;  // what fed the paper since the line before
            line_.page = result_.formFeeds;
            feed_ = 0;
        }
        printed_ = true;
    }
    // A return with nothing printed still stores a line, with empty text and feedBefore 0, and the
    // gathered feed carries over.
    void endLine() {
        line_.endX = x_;
        result_.lines.push_back(line_);
        line_ = PrintedLine{};
        x_ = 0;
        printed_ = false;
    }
    void fail(std::size_t at) { result_.error = "unknown byte " + std::to_string(at); }

    // Held by reference, so the table must outlive the Printer; readTextStream keeps both within
    // one call.
    const std::vector<std::uint8_t>& table_;
    std::int32_t fixedWidth_;
    ReadText result_;
    PrintedLine line_;
    std::int32_t x_ = 0;
    int set_ = 0;
    int table_number_ = 0;
    std::uint32_t feed_ = 0;
    bool printed_ = false;
};

}  // namespace

ReadText readTextStream(const std::vector<std::uint8_t>& stream,
                        const std::vector<std::uint8_t>& table, std::int32_t fixedWidth) {
    Printer printer(table, fixedWidth);
    return printer.read(stream);
}

}  // namespace testing_support

// measureText through the real host: fixed pitch, proportional widths from a printer data
// block, placeholders, and the runs and tables that reach past their ends.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "interface/host_interface.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::hexBytes;
using testing_support::Load;
using testing_support::ModuleHost;
using testing_support::toHex;
using Bytes = std::vector<std::uint8_t>;
using Service = host::HostCall::Service;

constexpr std::uint16_t kTableEntries = 0x16E;

// A width for every table index, different for the indexes a wrong formula would confuse
// (i and i + 0x100 among them).
std::uint8_t distinctWidth(std::uint32_t index) {
    return static_cast<std::uint8_t>((index * 131 + (index >> 8) * 0x5A + 7) & 0xFF);
}

class MeasureText : public ::testing::Test {
  protected:
    ModuleHost mh{Load::inProcess};

    void fixedPitch(std::uint16_t word) {
        mh.host.setPitchFlag(0);
        mh.host.setCurrentFont(0);
        mh.host.setFontWord(0, word);
    }
    // A printer data block of exactly `block` bytes, font `font`'s table at `start`.
    void proportional(const Bytes& block, std::uint16_t start, std::uint16_t font = 0) {
        const auto size = static_cast<std::uint16_t>(block.size());
        const platform::MemHandle handle = mh.host.allocMem(hostif::kAllocFlags, size, 0);
        if (size > 0) std::memcpy(mh.host.resolveHandle(handle, size), block.data(), size);
        mh.host.setPrinterData(handle);
        mh.host.setPitchFlag(1);
        mh.host.setCurrentFont(font);
        mh.host.setFontWord(static_cast<std::uint8_t>(font), start);
    }
    // A table at `start` whose entries are all 1 but for the given ones.
    void proportionalWith(std::initializer_list<std::pair<std::uint16_t, std::uint8_t>> widths,
                          std::uint16_t start = 0) {
        Bytes block(start + kTableEntries, 1);
        for (const auto& [index, width] : widths) block[start + index] = width;
        proportional(block, start);
    }
    // Measures `run` placed in memory of exactly its size, so that a read past its end
    // leaves the allocation; `run` becomes the bytes as the measurement left them.
    std::uint16_t measure(Bytes& run) {
        const platform::Addr address = mh.place(run);
        const auto length = static_cast<std::uint16_t>(run.size());
        const std::uint16_t width =
            mh.callSlot<hostif::MeasureTextFn>(hostif::slot::measureText, address, length);
        run = mh.read(address, length);
        return width;
    }
    // The same run followed by guard bytes that the measurement must leave alone.
    std::uint16_t measureGuarded(Bytes& run) {
        Bytes padded = run;
        padded.insert(padded.end(), {0xEE, 0xEE, 0xEE});
        const platform::Addr address = mh.place(padded);
        const auto length = static_cast<std::uint16_t>(run.size());
        const std::uint16_t width =
            mh.callSlot<hostif::MeasureTextFn>(hostif::slot::measureText, address, length);
        const Bytes after = mh.read(address, static_cast<std::uint32_t>(padded.size()));
        EXPECT_EQ(toHex(Bytes(after.end() - 3, after.end())), "ee ee ee") << toHex(run);
        run.assign(after.begin(), after.end() - 3);
        return width;
    }
};

TEST_F(MeasureText, FixedPitchCountsEveryElementAndNeverWrites) {
    const struct {
        const char* run;
        std::uint16_t word;
        std::uint16_t width;
    } cases[] = {
        {"", 10, 0},
        {"41 42", 0x0312, 0x24},           // the high byte plays no part
        {"41 08", 10, 0},                  // a backspace counts -w
        {"08", 10, 0xFFF6},                // alone it wraps to -10
        {"08 08 08 41", 10, 0xFFEC},       // backspaces outweigh the run
        {"1B 52 02 5B 00 00 00", 10, 10},  // national sequence: w for seven bytes
        {"1B 74 01 B3 00 00 00", 10, 10},  // graphic sequence
        {"1B 52 02 41 00 00 00", 10, 10},  // its character is not examined
        {"1B 45", 10, 20},                 // ESC and the byte after it, each w
        {"1B 5C 00 00", 10, 40},           // no placeholders in fixed pitch
        {"41 1B 52", 10, 20},              // sequence cut off behind its command
        {"41 1B 74 01 B3", 10, 20},        // ... or further on
        {"41 1B", 10, 20},                 // a final ESC
        {"0D 0A 41", 7, 21},               // other control bytes count as printable
        {"FF 20", 0xFF, 0x1FE},
    };
    for (const auto& c : cases) {
        fixedPitch(c.word);
        Bytes run = hexBytes(c.run);
        const Bytes before = run;
        EXPECT_EQ(measure(run), c.width) << c.run;
        EXPECT_EQ(measureGuarded(run), c.width) << c.run;
        EXPECT_EQ(run, before) << c.run;
    }
}

TEST_F(MeasureText, FixedPitchTakesTheCurrentFontsWordAndCallsNoService) {
    mh.host.setPitchFlag(0);
    mh.host.setFontWord(5, 7);
    mh.host.setFontWord(1, 9);
    mh.host.setCurrentFont(0x0105);  // font 5: the high byte is ignored
    mh.host.recordCalls(true);
    Bytes run = hexBytes("41 42 43");
    EXPECT_EQ(measure(run), 21);
    EXPECT_TRUE(mh.host.calls().empty());
    mh.host.setFontWord(5, 4);  // read afresh at every call
    EXPECT_EQ(measure(run), 12);
}

TEST_F(MeasureText, FixedPitchSequenceAtTheEndOfTheLongestRunEndsTheMeasurement) {
    // The position passes 0xFFFF rather than wrapping round to measure the run again.
    fixedPitch(1);
    Bytes run(0xFFFF, 0x41);
    run[0xFFFD] = 0x1B;
    run[0xFFFE] = 0x52;
    EXPECT_EQ(measure(run), 0xFFFE);
}

TEST_F(MeasureText, ProportionalWidthsComeFromTheirTableIndexes) {
    const struct {
        const char* run;
        std::uint32_t index;
    } cases[] = {
        {"41", 0x21},
        {"20", 0x00},
        {"FF", 0xDF},
        {"1B 52 01 40 00 00 00", 0x61},  // 0x53 + 12 * 1 + 2
        {"1B 52 0C 7E 00 00 00", 0xEE},  // 0x53 + 12 * 12 + 11
        {"1B 52 FF 23 00 00 00", 0x53 + 12 * 255},
        {"1B 74 01 B3 00 00 00", 0x121},  // c + 0x6E
        {"1B 74 55 B3 00 00 00", 0x121},  // the byte after t plays no part
        {"1B 74 01 00 00 00 00", 0x6E},
        {"1B 45", 0x25},  // ESC adds nothing; E is measured alone
        {"1B 1B 45", 0x25},
    };
    const std::uint16_t start = 0x0100;
    Bytes block(start + 0x53 + 12 * 255 + 1);
    for (std::uint32_t i = 0; i + start < block.size(); ++i) block[start + i] = distinctWidth(i);
    proportional(block, start, 0x0203);
    for (const auto& c : cases) {
        Bytes run = hexBytes(c.run);
        const Bytes before = run;
        EXPECT_EQ(measure(run), distinctWidth(c.index)) << c.run;
        EXPECT_EQ(run, before) << c.run;
    }
}

TEST_F(MeasureText, NationalSetZeroReadsIndexes0x53To0x5E) {
    const std::uint8_t codes[12] = {0x23, 0x24, 0x40, 0x5B, 0x5C, 0x5D,
                                    0x5E, 0x60, 0x7B, 0x7C, 0x7D, 0x7E};
    Bytes block(kTableEntries);
    for (std::uint32_t i = 0; i < block.size(); ++i) block[i] = distinctWidth(i);
    proportional(block, 0);
    for (std::uint32_t k = 0; k < 12; ++k) {
        Bytes run = {0x1B, 0x52, 0x00, codes[k], 0x00, 0x00, 0x00};
        EXPECT_EQ(measure(run), distinctWidth(0x53 + k)) << "position " << k;
    }
}

TEST_F(MeasureText, PlaceholderTakesBackThePreviousWidthAndReceivesTheMoveBack) {
    const struct {
        const char* run;
        std::uint16_t width;
        const char* after;
    } cases[] = {
        {"41 1B 5C 00 00", 0, "41 1b 5c fb ff"},         // 11 wide: back 5 move units
        {"41 1B 5C 00 00 42", 20, "41 1b 5c fb ff 42"},  // B alone
        {"43 1B 5C 12 34", 0, "43 1b 5c 81 ff"},         // 255 wide: -127
        {"44 1B 5C 12 34", 0, "44 1b 5c 00 00"},         // 1 wide: no move
        {"46 1B 5C 12 34", 0, "46 1b 5c 00 00"},         // 0 wide
        {"1B 52 02 40 00 00 00 1B 5C 00 00 41", 11,
         "1b 52 02 40 00 00 00 1b 5c f0 ff 41"},  // national: index 0x6D, 32 wide
        {"1B 74 01 B3 00 00 00 1B 5C 00 00", 0, "1b 74 01 b3 00 00 00 1b 5c f6 ff"},
        {"41 1B 45 1B 5C 00 00", 11, "41 1b 45 1b 5c fd ff"},  // E (6 wide) is previous
    };
    proportionalWith({{0x21, 11},
                      {0x22, 20},
                      {0x23, 255},
                      {0x24, 1},
                      {0x25, 6},
                      {0x26, 0},
                      {0x6D, 32},
                      {0x121, 20}});
    for (const auto& c : cases) {
        Bytes run = hexBytes(c.run);
        EXPECT_EQ(measureGuarded(run), c.width) << c.run;
        EXPECT_EQ(toHex(run), c.after) << c.run;
    }
}

TEST_F(MeasureText, ProportionalMapsThePrinterDataOnceEvenForAnEmptyRun) {
    proportionalWith({{0x21, 11}});
    for (const char* text : {"", "41 41 1B 5C 00 00 41"}) {
        mh.host.calls().clear();
        mh.host.recordCalls(true);
        Bytes run = hexBytes(text);
        measure(run);
        const auto& calls = mh.host.calls();
        ASSERT_EQ(calls.size(), 2u) << text;
        EXPECT_EQ(calls[0].service, Service::mapWindow);
        EXPECT_EQ(calls[0].arguments[0], mh.host.printerData());
        EXPECT_EQ(calls[0].arguments[1], 2u);
        EXPECT_EQ(calls[1].service, Service::windowPointer);
        EXPECT_EQ(calls[1].arguments[0], 2u);
    }
}

// Runs outside what the host is meant to hand over still measure within the run.
TEST_F(MeasureText, ProportionalRunsOutsideTheLimitsStayInsideTheRun) {
    const struct {
        const char* run;
        std::uint16_t width;
        const char* after;  // nullptr: unchanged
    } cases[] = {
        {"41 1B", 11, nullptr},                 // final ESC
        {"41 1B 52 01 40 00 00", 11, nullptr},  // national cut off by one byte
        {"41 1B 74 01 B3", 11, nullptr},        // graphic cut off
        {"41 1B 5C 00", 11, nullptr},           // placeholder cut off after nL: no write
        {"41 1B 5C", 11, nullptr},
        {"1B 52 02 41 00 00 00 42", 20, nullptr},  // A is no national code: width 0
        {"1B 52 02 41 00 00 00 1B 5C 77 77", 0, "1b 52 02 41 00 00 00 1b 5c 00 00"},
        {"1B 5C 77 77 41", 11, "1b 5c 00 00 41"},  // placeholder first: takes back 0
        {"41 1B 5C 77 77 1B 5C 77 77", 0, "41 1b 5c fb ff 1b 5c 00 00"},  // one after another
        {"0D 41 0A", 11, nullptr},                       // control bytes add 0 and are stepped over
        {"41 08 42", 31, nullptr},                       // so is a backspace
        {"41 08 1B 5C 77 77", 11, "41 08 1b 5c 00 00"},  // and it is the previous element
    };
    proportionalWith({{0x21, 11}, {0x22, 20}});
    for (const auto& c : cases) {
        Bytes run = hexBytes(c.run);
        const std::string expected = toHex(c.after == nullptr ? run : hexBytes(c.after));
        Bytes guarded = run;
        EXPECT_EQ(measure(run), c.width) << c.run;
        EXPECT_EQ(toHex(run), expected) << c.run;
        EXPECT_EQ(measureGuarded(guarded), c.width) << c.run;
    }
}

TEST_F(MeasureText, TablePositionsPastThePrinterDataCountZero) {
    // A block shorter than the table: entries past its end are never read.
    Bytes shortBlock(0x30, 3);
    proportional(shortBlock, 0x10);
    Bytes inside = hexBytes("20 3F");  // positions 0x10 and 0x2F
    Bytes past = hexBytes("40 FF 1B 74 01 FF 00 00 00");
    EXPECT_EQ(measure(inside), 6);
    EXPECT_EQ(measure(past), 0);
}

TEST_F(MeasureText, TablePositionsBeyond0xFFFFCountZeroRatherThanWrapping) {
    Bytes block(0xFFFF, 0);
    block[0xFFFE] = 5;   // T + 0x0E, the last byte of the block
    block[0x0011] = 99;  // where T + 0x21 would land if it wrapped
    proportional(block, 0xFFF0);
    Bytes last = hexBytes("2E");
    Bytes beyond = hexBytes("41 1B 5C 00 00");
    EXPECT_EQ(measure(last), 5);
    EXPECT_EQ(measure(beyond), 0);
    EXPECT_EQ(toHex(beyond), "41 1b 5c 00 00");
}

TEST_F(MeasureText, NoPrinterDataMeasuresEverythingZero) {
    proportional({}, 0);
    mh.host.setPrinterData(0);
    Bytes run = hexBytes("41 1B 5C 77 77 1B 52 02 40 00 00 00");
    EXPECT_EQ(measure(run), 0);
    EXPECT_EQ(toHex(run), "41 1b 5c 00 00 1b 52 02 40 00 00 00");
}

}  // namespace

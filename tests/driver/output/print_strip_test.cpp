// The strip output sequence as the host's sink records it.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "driver/base/module_state.hpp"
#include "driver/output/output_ops.hpp"
#include "tests/driver/output/output_rig.hpp"
#include "tests/support/harness/module_internals.hpp"

namespace internals = testing_support::internals;
using internals::OutputState;

namespace {

using output_test::Bytes;
using output_test::Geometry;
using output_test::header;
using output_test::OutputRig;
using output_test::sent;

// Its last byte is the 0x1E that the tests pass to beginGraphics; a page printed without that call
// ends with no trailer.
const Bytes kTrailer = {0x1B, 0x33, 0x1E};  // the setup command ESC 3 24 ending in 0x1E
const Bytes kAdvance = sent(output_test::kAdvance);
using Sends = std::vector<Bytes>;

// Counts passes converted, taken from the recorded mapWindow calls whose second argument is 1.
// Recording has to be on before the strip is printed, so the tests that use this call
// recordCalls(true) first.
std::size_t conversions(OutputRig& rig) {
    std::size_t count = 0;
    for (const host::HostCall& call : rig.mh.host.calls()) {
        count += call.service == host::HostCall::Service::mapWindow && call.arguments[1] == 1;
    }
    return count;
}

// 8 pins, 16 columns: a dot in column x gives the column bytes up to x, rounded to a word.
Bytes columnsWithDotAt(std::uint16_t x) {
    // An even x needs two more bytes, an odd x one: dots in columns 2 and 3 both give 4 bytes. The
    // dot is on pin 0, the top bit of its column byte.
    Bytes bytes(x % 2 == 0 && x != 15 ? x + 2 : x + 1);
    bytes[x] = 0x80;
    return bytes;
}

// The page count cuts the last strip short: 10 passes in strips of 4 go out as 4, 4 and 2. The
// buffers are never redrawn between strips, so the same columns come round again from pass 0 each
// time.
TEST(PrintStrip, TenPassesInStripsOfFour) {
    OutputRig rig(Geometry{.pins = 8, .rowBytes = 2, .passesPerStrip = 4, .passesOnPage = 10});
    ASSERT_EQ(rig.beginGraphics(0x1E), 0);
    for (std::uint16_t pass = 0; pass < 4; ++pass) rig.setDot(0, pass, 0, pass);
    const std::uint16_t passesInStrip[] = {4, 4, 2};
    std::uint16_t pagePass = 0;
    for (std::uint16_t strip = 0; strip < 3; ++strip) {
        // Clearing here keeps each comparison to the sends of one strip, and also drops whatever
        // was recorded before the first.
        rig.mh.sink.clear();
        ASSERT_EQ(rig.printStrip(), 0) << "strip " << strip;
        Sends expected;
        for (std::uint16_t pass = 0; pass < passesInStrip[strip]; ++pass, ++pagePass) {
            const Bytes columns = columnsWithDotAt(pass);  // every strip starts at pass 0
            expected.push_back(header(static_cast<std::uint16_t>(columns.size())));
            expected.push_back(columns);
            // Passes are numbered across the page, so 9 is the tenth and last. The trailer goes
            // between its columns and its advance, not after the advance.
            if (pagePass == 9) expected.push_back(kTrailer);
            expected.push_back(kAdvance);
        }
        EXPECT_EQ(rig.mh.sink.sends(), expected) << "strip " << strip;
        EXPECT_EQ(internals::outputState(), OutputState::startStrip);
    }
    EXPECT_EQ(internals::passesLeftOnPage(), 0);
    // The last strip loads 4 and counts its first pass, leaving 3; the second pass ends the page
    // before the strip count is touched again.
    EXPECT_EQ(internals::passesLeftInStrip(), 3) << "the page's last pass is not counted";
}

// A blank plane pass sends neither header nor columns, but each pass still advances the paper. The
// last pass here is blank too, and the trailer still goes out ahead of its advance.
TEST(PrintStrip, BlankPlanesAreSkipped) {
    OutputRig rig(
        Geometry{.pins = 8, .rowBytes = 2, .passesPerStrip = 3, .planes = 2, .passesOnPage = 3});
    ASSERT_EQ(rig.beginGraphics(0x1E), 0);
    // Pin 7 is the lowest bit of a column byte and column 3 the fourth byte, hence the count of 4
    // and the columns 0, 0, 0, 0x01.
    rig.setDot(1, 1, 7, 3);  // pass 1: plane 0 blank, plane 1 not; passes 0 and 2 blank
    rig.mh.sink.clear();
    rig.mh.host.recordCalls(true);
    ASSERT_EQ(rig.printStrip(), 0);
    const Sends expected = {kAdvance, header(4), {0, 0, 0, 0x01}, kAdvance, kTrailer, kAdvance};
    EXPECT_EQ(rig.mh.sink.sends(), expected);
    EXPECT_EQ(conversions(rig), 1u) << "only the plane pass holding a dot is converted";
}

TEST(PrintStrip, DotsOnlyBelowTheConvertedRows) {
    // Not blank, so a header goes out; the columns are what the conversion gives.
    const struct {
        std::uint16_t pins;
        Bytes header;
        Bytes columns;
    } cases[] = {
        {9, header(0), {}},       // one byte a column: count 0, an empty column send
        {17, header(1), {0, 0}},  // two: the empty pass still rounds up to one column
    };
    for (const auto& c : cases) {
        OutputRig rig(Geometry{.pins = c.pins, .rowBytes = 2});
        // Only whole groups of 8 rows are converted: rows 0 to 7 of 9 pins, 0 to 15 of 17. The dot
        // sits in the one row left over, so the plane tests as not blank yet converts to zeros.
        rig.setDot(0, 0, static_cast<std::uint16_t>(c.pins - 1), 5);
        ASSERT_EQ(rig.printStrip(), 0);
        EXPECT_EQ(rig.mh.sink.sends(), (Sends{c.header, c.columns, kAdvance})) << c.pins;
    }
}

TEST(PrintStrip, ColourPlanesCarryTheirColourCodes) {
    OutputRig rig(Geometry{.pins = 8, .rowBytes = 2, .planes = 4});
    // The first stored byte is the command's length, 9, and is not sent. The 0x06 is overwritten
    // with each plane's colour code.
    output_test::storeCommand(internals::passHeader().bytes,
                              {9, 0x0D, 0x1B, 0x72, 0x06, 0x1B, 0x2A, 0x05, 0x00, 0x00});
    // The position counts the length byte as well, so 8 is the low byte of the count, the second
    // last byte sent. The two columns of each plane appear there as 0x02, 0x00.
    internals::countFieldPos() = 8;
    rig.mh.host.setColourPrinting(1);
    for (std::uint8_t plane = 0; plane < 4; ++plane) rig.setDot(plane, 0, 0, 1);
    ASSERT_EQ(rig.printStrip(), 0);
    Sends expected;
    // Planes 0 to 3 take these codes in this order, and a single advance follows all four, since
    // the planes print over one another in the same pass.
    for (std::uint8_t code : {0x04, 0x01, 0x02, 0x00}) {
        expected.push_back({0x0D, 0x1B, 0x72, code, 0x1B, 0x2A, 0x05, 0x02, 0x00});
        expected.push_back({0x00, 0x80});
    }
    expected.push_back(kAdvance);
    EXPECT_EQ(rig.mh.sink.sends(), expected);
}

// A page of two planes and three passes in strips of two, with a blank plane pass and the
// trailer, printed strip by strip with printStrip called until it returns 0.
struct FailurePage {
    // All the printing happens in the constructor, so a test only reads the results. The predicate
    // gets the attempt's number within the page, counted from 0 with failed attempts included.
    explicit FailurePage(std::function<host::SendStatus(std::uint64_t)> fails)
        : rig(Geometry{
              .pins = 24, .rowBytes = 2, .passesPerStrip = 2, .planes = 2, .passesOnPage = 3}) {
        EXPECT_EQ(rig.beginGraphics(0x1E), 0);
        rig.setDot(0, 0, 0, 0);
        rig.setDot(1, 0, 23, 9);
        rig.setDot(1, 1, 12, 4);  // plane 0 of pass 1 is blank
        rig.mh.sink.clear();
        // Attempts numbered from the first of the page.
        const std::uint64_t first = rig.mh.sink.counters().sends + rig.mh.sink.counters().failures;
        // The sink keeps this lambda, which holds the object's address, so a FailurePage must stay
        // where it was built and not be copied or moved.
        rig.mh.sink.failWhen = [this, fails, first](std::uint64_t attempt,
                                                    std::span<const std::uint8_t> bytes) {
            attempts.emplace_back(bytes.begin(), bytes.end());
            return fails(attempt - first);
        };
        rig.mh.host.recordCalls(true);
        for (int strip = 0; strip < 2; ++strip) {
            std::uint16_t status;
            // A non-zero status means the strip is unfinished, and calling printStrip again
            // resumes it. Each failure is noted along with the state the sequence stopped in.
            while ((status = rig.printStrip()) != 0) {
                statuses.push_back(status);
                failedStates.push_back(internals::outputState());
                // Five failures are enough to break the caller's check on the status list, and
                // leaving here keeps a permanent failure from looping for ever.
                if (statuses.size() > 4) return;  // a failure that repeats: give up
            }
        }
    }
    OutputRig rig;
    Sends attempts;
    std::vector<std::uint16_t> statuses;
    std::vector<OutputState> failedStates;
};

// A clean run gives the reference stream; the page is then printed once for each send in it, with
// just that send refused. The retry must repeat the refused bytes and leave the accepted stream
// unchanged.
TEST(PrintStrip, EverySendFailingOnceLeavesTheStreamExact) {
    Sends stream;
    std::size_t cleanConversions;
    {
        FailurePage clean([](std::uint64_t) { return host::kSent; });
        ASSERT_TRUE(clean.statuses.empty());
        stream = clean.rig.mh.sink.sends();
        cleanConversions = conversions(clean.rig);
    }
    // Pass 0 makes 5 sends (two planes of header and columns, then the advance), pass 1 makes 3
    // with its blank plane, and pass 2 makes 6 with the trailer.
    ASSERT_EQ(stream.size(), 14u);

    std::set<OutputState> failedStates;
    for (std::uint64_t failing = 0; failing < stream.size(); ++failing) {
        FailurePage page([failing](std::uint64_t attempt) {
            return attempt == failing ? host::kBusy : host::kSent;
        });
        SCOPED_TRACE(testing::Message() << "send " << failing << " fails");
        // Exactly one failure also guarantees that the indexing below is in range: one noted
        // state, and a further attempt after the refused one.
        ASSERT_EQ(page.statuses, (std::vector<std::uint16_t>{host::kBusy}));
        failedStates.insert(page.failedStates[0]);
        EXPECT_EQ(page.attempts[failing + 1], page.attempts[failing]) << "the same send again";
        EXPECT_EQ(page.rig.mh.sink.sends(), stream);
        EXPECT_EQ(conversions(page.rig), cleanConversions) << "no pass is converted twice";
    }
    // Together the 14 failures must stop the sequence in each of its four sending states and in no
    // other.
    EXPECT_EQ(failedStates,
              (std::set<OutputState>{OutputState::sendColumns, OutputState::sendHeader,
                                     OutputState::sendAdvance, OutputState::sendTrailer}));
}

// Ending a strip early takes effect only while one is under way: the current pass is completed
// through its advance and the remaining passes are dropped.
TEST(PrintStrip, EndStripEarlyFinishesThePassInProgress) {
    OutputRig rig(Geometry{.pins = 8, .rowBytes = 2, .passesPerStrip = 4, .passesOnPage = 8});
    for (std::uint16_t pass = 0; pass < 4; ++pass) rig.setDot(0, pass, 0, pass);
    const Sends firstTwo = {header(2), columnsWithDotAt(0), kAdvance,
                            header(2), columnsWithDotAt(1), kAdvance};

    // Idle, it changes nothing: the strip reloads its pass count.
    rig.mh.callSlot<hostif::EndStripEarlyFn>(hostif::slot::endStripEarly);
    ASSERT_EQ(rig.printStrip(), 0);
    EXPECT_EQ(rig.mh.sink.sends().size(), 12u);

    rig.mh.sink.clear();
    // Each pass is header, columns, advance, so counting from 0 the second pass's columns are send
    // 4. Nothing has failed yet, which makes the send count alone the number of the next attempt.
    const std::uint64_t columnsOfSecondPass = rig.mh.sink.counters().sends + 4;
    rig.mh.sink.failWhen = [=](std::uint64_t attempt, std::span<const std::uint8_t>) {
        return attempt == columnsOfSecondPass ? host::kFailed : host::kSent;
    };
    ASSERT_EQ(rig.printStrip(), host::kFailed);
    rig.mh.callSlot<hostif::EndStripEarlyFn>(hostif::slot::endStripEarly);
    ASSERT_EQ(rig.printStrip(), 0);
    EXPECT_EQ(rig.mh.sink.sends(), firstTwo);
    // The full strip took 4 of the 8 passes and the shortened one 2; dropped passes are not
    // charged to the page.
    EXPECT_EQ(internals::passesLeftOnPage(), 2);

    // The next strip starts again at the buffers' first pass.
    rig.mh.sink.clear();
    ASSERT_EQ(rig.printStrip(), 0);
    EXPECT_EQ(rig.mh.sink.sends(), firstTwo) << "the page's last two passes";
}

// The page count is 16 bits wide and runs on past zero: two more passes take it from 0 through
// 65535 to 65534. It never arrives at the page's end, so no trailer is sent.
TEST(PrintStrip, CallAfterThePagesLastPassSendsTheBuffersAgainWithoutTrailer) {
    OutputRig rig(Geometry{.pins = 8, .rowBytes = 2, .passesPerStrip = 2, .passesOnPage = 3});
    ASSERT_EQ(rig.beginGraphics(0x1E), 0);
    rig.setDot(0, 0, 0, 0);
    rig.setDot(0, 1, 0, 1);
    ASSERT_EQ(rig.printStrip(), 0);
    ASSERT_EQ(rig.printStrip(), 0);
    EXPECT_EQ(internals::passesLeftOnPage(), 0);
    rig.mh.sink.clear();
    EXPECT_EQ(rig.printStrip(), 0);
    const Sends expected = {header(2), columnsWithDotAt(0), kAdvance,
                            header(2), columnsWithDotAt(1), kAdvance};
    EXPECT_EQ(rig.mh.sink.sends(), expected);
    EXPECT_EQ(internals::passesLeftOnPage(), 65534);
    EXPECT_EQ(internals::outputState(), OutputState::startStrip);
}

// The configured values are out of range on purpose. printStrip must still return 0, sending at
// most four planes, and nothing at all when a strip has no passes.
TEST(PrintStrip, LimitsNotKeptStayInsideTheBuffers) {
    const struct {
        const char* what;
        std::uint8_t planes;  // plane count as configured
        std::uint16_t rowBytes;
        std::uint16_t passesPerStrip;
        Sends expected;
    } cases[] = {
        // Six planes are sent as the four there are buffers for.
        {"six planes",
         6,
         2,
         1,
         {header(2),
          {0x80, 0},
          header(2),
          {0x80, 0},
          header(2),
          {0x80, 0},
          header(2),
          {0x80, 0},
          kAdvance}},
        {"no planes", 0, 2, 1, {kAdvance}},
        {"rows of no bytes", 1, 0, 1, {kAdvance}},
        {"no passes a strip", 1, 2, 0, {}},
    };
    for (const auto& c : cases) {
        OutputRig rig(Geometry{.pins = 8,
                               .rowBytes = c.rowBytes,
                               .passesPerStrip = 1,
                               .planes = 4,
                               .passesOnPage = 1});
        // A row of no bytes has no column to put a dot in, so that case leaves the buffers
        // untouched.
        for (std::uint8_t plane = 0; plane < 4 && c.rowBytes != 0; ++plane) {
            rig.setDot(plane, 0, 0, 0);
        }
        // These are overwritten after the rig has been built with valid values, so its buffers
        // keep their four planes and one pass whatever the case configures.
        internals::planeCount() = c.planes;
        internals::passesPerStrip() = c.passesPerStrip;
        EXPECT_EQ(rig.printStrip(), 0) << c.what;
        EXPECT_EQ(rig.mh.sink.sends(), c.expected) << c.what;
    }
}

// The trailer depends on beginGraphics having been called: here the pass ends with its advance
// alone.
TEST(PrintStrip, NoTrailerBeforeBeginGraphics) {
    OutputRig rig(Geometry{.pins = 8, .rowBytes = 2});
    rig.setDot(0, 0, 0, 1);
    ASSERT_EQ(rig.printStrip(), 0);
    EXPECT_EQ(rig.mh.sink.sends(), (Sends{header(2), {0, 0x80}, kAdvance}));
}

}  // namespace

// beginGraphics: the setup send, the trailer it builds and the header's first column count.
#include <gtest/gtest.h>

#include <vector>

#include "driver/base/module_state.hpp"
#include "tests/driver/output/output_rig.hpp"
#include "tests/support/harness/module_internals.hpp"

namespace internals = testing_support::internals;

namespace {

using output_test::Bytes;
using output_test::Geometry;
using output_test::OutputRig;

// Copies the length byte and as many bytes as it counts, so a length of 3 gives four bytes. An
// empty command comes out as {0}, which is how the table below writes "no trailer".
Bytes stored(const driver::CountedCommand& command) {
    return {command.bytes, command.bytes + 1 + command.length()};
}

// The trailer is the setup command with its last byte replaced by the low byte of the argument, so
// 0x0F12 ends in 0x12. The test for "no trailer" looks at the whole word, so 0x0100 still builds
// one.
TEST(BeginGraphics, BuildsTheTrailerFromTheSetupCommand) {
    const struct {
        std::uint16_t trailerByte;
        Bytes setup;    // as stored
        Bytes trailer;  // as stored, up to its last command byte
    } cases[] = {
        {0, {3, 0x1B, 0x33, 0x18}, {0}},
        {0x1E, {3, 0x1B, 0x33, 0x18}, {3, 0x1B, 0x33, 0x1E}},
        {0x0100, {3, 0x1B, 0x33, 0x18}, {3, 0x1B, 0x33, 0x00}},  // not 0; its low byte is
        {0x0F12, {1, 0x0F}, {1, 0x12}},
        {0x12, {0}, {0}},  // no setup bytes to build from: no trailer
    };
    const Bytes headerWithRowWidth = {5, 0x1B, 0x2A, 0x27, 0x40, 0x01};  // 40 bytes: 320 dots
    for (const auto& c : cases) {
        OutputRig rig(Geometry{.rowBytes = 40});
        output_test::storeCommand(internals::setupCommand().bytes, c.setup);
        SCOPED_TRACE(testing::Message() << "trailer byte " << c.trailerByte);
        EXPECT_EQ(rig.beginGraphics(c.trailerByte), 0);
        // The setup command goes out in a single send. With an empty setup command that is still
        // one send, of no bytes.
        EXPECT_EQ(rig.mh.sink.sends(), std::vector<Bytes>{output_test::sent(c.setup)});
        EXPECT_EQ(stored(internals::trailerCommand()), c.trailer);
        EXPECT_EQ(stored(internals::setupCommand()), c.setup);
        // 320 is 0x0140, stored low byte first as 0x40, 0x01.
        EXPECT_EQ(stored(internals::passHeader()), headerWithRowWidth);
    }
}

TEST(BeginGraphics, FailedSetupSendChangesNothing) {
    OutputRig rig(Geometry{.rowBytes = 40});
    // Differs from the trailer a successful call would build, so an early write would show.
    const Bytes trailerBefore = {2, 0xAA, 0xBB};
    output_test::storeCommand(internals::trailerCommand().bytes, trailerBefore);
    rig.mh.sink.failWhen = [](std::uint64_t attempt, std::span<const std::uint8_t>) {
        // Only the first attempt fails, which lets the second call below get through.
        return attempt == 0 ? host::kFailed : host::kSent;
    };
    EXPECT_EQ(rig.beginGraphics(0x1E), host::kFailed);
    EXPECT_EQ(stored(internals::trailerCommand()), trailerBefore);
    EXPECT_EQ(stored(internals::passHeader()), output_test::kHeader);

    // Called again, it sends the whole setup command.
    EXPECT_EQ(rig.beginGraphics(0x1E), 0);
    // One entry after two calls: the sink does not list the failed attempt.
    EXPECT_EQ(rig.mh.sink.sends(), std::vector<Bytes>{output_test::sent(output_test::kSetup)});
    EXPECT_EQ(stored(internals::trailerCommand()), (Bytes{3, 0x1B, 0x33, 0x1E}));
}

TEST(BeginGraphics, ZeroTrailerByteSendsNoTrailerOnTheLastPass) {
    // One pass per strip and one pass left on the page make this strip's pass the last, the place
    // where a trailer would be sent ahead of the advance.
    OutputRig rig(Geometry{.pins = 8, .rowBytes = 2});
    // A leftover trailer, which beginGraphics(0) has to empty or printStrip would send it.
    output_test::storeCommand(internals::trailerCommand().bytes, {2, 0xAA, 0xBB});
    ASSERT_EQ(rig.beginGraphics(0), 0);
    rig.mh.sink.clear();
    ASSERT_EQ(rig.printStrip(), 0);
    // No dots were set, so the pass itself sends no columns and the advance stands alone.
    EXPECT_EQ(rig.mh.sink.sends(), std::vector<Bytes>{output_test::sent(output_test::kAdvance)});
}

}  // namespace

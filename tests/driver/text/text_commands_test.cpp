// flushLine and moveRight, recorded at the host's sink.
#include <gtest/gtest.h>

#include <vector>

#include "interface/host_interface.hpp"
#include "tests/support/module_host.hpp"

namespace {

using testing_support::Load;
using testing_support::ModuleHost;
using Bytes = std::vector<std::uint8_t>;

TEST(FlushLine, SendsEscJZeroOnceWhateverItsArgumentAndPitch) {
    // A new ModuleHost for each pitch starts with an empty sink, so the count of one covers this
    // call alone.
    for (std::uint16_t pitch : {0, 1}) {
        ModuleHost mh(Load::fromLibrary);
        mh.host.setPitchFlag(pitch);
        mh.callSlot<hostif::FlushLineFn>(hostif::slot::flushLine, 0xBEEF);
        ASSERT_EQ(mh.sink.sends().size(), 1u);
        EXPECT_EQ(mh.sink.sends()[0], (Bytes{0x1B, 0x4A, 0x00}));
    }
}

TEST(FlushLine, HandsBackWhatSendBytesReturned) {
    ModuleHost mh(Load::inProcess);
    // The sink's verdict has to come back unchanged: busy while the hook is set, sent once it is
    // removed.
    mh.sink.failWhen = [](std::uint64_t, std::span<const std::uint8_t>) { return host::kBusy; };
    EXPECT_EQ(mh.callSlot<hostif::FlushLineFn>(hostif::slot::flushLine, 0), host::kBusy);
    mh.sink.failWhen = nullptr;
    EXPECT_EQ(mh.callSlot<hostif::FlushLineFn>(hostif::slot::flushLine, 0), host::kSent);
}

TEST(MoveRight, FixedPitchSendsNothingAndKeepsTheCommand) {
    ModuleHost mh(Load::inProcess);
    mh.host.setPitchFlag(1);
    mh.callSlot<hostif::MoveRightFn>(hostif::slot::moveRight, 1000);
    mh.host.setPitchFlag(0);
    EXPECT_EQ(mh.callSlot<hostif::MoveRightFn>(hostif::slot::moveRight, 20), 0);
    // This is still the send from the proportional call at the top; the fixed-pitch call added
    // none.
    ASSERT_EQ(mh.sink.sends().size(), 1u);
    mh.host.setPitchFlag(1);
    // Unlike flushLine, moveRight does not pass the sink's result on, so a caller cannot learn of
    // a failed send from its return value.
    mh.sink.failWhen = [](std::uint64_t, std::span<const std::uint8_t>) { return host::kFailed; };
    EXPECT_EQ(mh.callSlot<hostif::MoveRightFn>(hostif::slot::moveRight, 1000), 1)
        << "moveRight reports 1 whatever the send did";
}

// The distance is halved as an unsigned number, rounded down and sent low byte first: 1000 gives
// 500 = 0x01F4, so F4 01, and 0xFFFF gives 0x7FFF. Distances 0 and 1 both become 0, yet the
// command is still sent.
TEST(MoveRight, ProportionalSendsHalfTheDistance) {
    const struct {
        std::uint16_t distance;
        Bytes sent;
    } cases[] = {
        {0, {0x1B, 0x5C, 0x00, 0x00}},    {1, {0x1B, 0x5C, 0x00, 0x00}},
        {513, {0x1B, 0x5C, 0x00, 0x01}},  {0xFFFF, {0x1B, 0x5C, 0xFF, 0x7F}},
        {1000, {0x1B, 0x5C, 0xF4, 0x01}},
    };
    ModuleHost mh(Load::fromLibrary);
    // The low byte of 0x8000 is zero, so this also shows that the flag is tested as a whole word.
    mh.host.setPitchFlag(0x8000);
    for (const auto& c : cases) {
        mh.sink.clear();
        EXPECT_EQ(mh.callSlot<hostif::MoveRightFn>(hostif::slot::moveRight, c.distance), 1);
        ASSERT_EQ(mh.sink.sends().size(), 1u);
        EXPECT_EQ(mh.sink.sends()[0], c.sent) << "distance " << c.distance;
    }
}

TEST(MoveRight, PitchFlagIsReadAtEveryCall) {
    ModuleHost mh(Load::inProcess);
    mh.host.setPitchFlag(1);
    EXPECT_EQ(mh.callSlot<hostif::MoveRightFn>(hostif::slot::moveRight, 4), 1);
    // The flag changes on a loaded module; a value remembered from the first call would make the
    // next one return 1 and send again.
    mh.host.setPitchFlag(0);
    EXPECT_EQ(mh.callSlot<hostif::MoveRightFn>(hostif::slot::moveRight, 4), 0);
    EXPECT_EQ(mh.sink.sends().size(), 1u);
}

}  // namespace

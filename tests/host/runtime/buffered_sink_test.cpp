// The buffered sink passes on the same bytes in fewer writes, and a write its output refuses
// loses nothing and repeats nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "host/runtime/buffered_sink.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::size_t count, std::uint8_t first) {
    Bytes out(count);
    for (std::size_t i = 0; i < count; ++i) out[i] = static_cast<std::uint8_t>(first + i);
    return out;
}

TEST(BufferedSink, GathersSendsAndPassesOnTheSameStream) {
    host::MemorySink output;
    host::BufferedSink buffered(output, 16);
    const Bytes sends[] = {bytes(5, 0), bytes(7, 10), bytes(6, 20), bytes(40, 30), bytes(3, 90)};
    Bytes expected;
    for (const Bytes& send : sends) {
        ASSERT_EQ(buffered.send(send), host::kSent);
        expected.insert(expected.end(), send.begin(), send.end());
    }
    ASSERT_EQ(buffered.flush(), host::kSent);
    EXPECT_EQ(output.bytes(), expected);
    // 5 + 7 gathered; 6 would overflow: they go out; 40 is larger than the buffer and goes
    // out after 6; 3 waits for the flush.
    ASSERT_EQ(output.sends().size(), 4u);
    EXPECT_EQ(output.sends()[0].size(), 12u);
    EXPECT_EQ(output.sends()[1].size(), 6u);
    EXPECT_EQ(output.sends()[2].size(), 40u);
    EXPECT_EQ(output.sends()[3].size(), 3u);
}

TEST(BufferedSink, ARefusedWriteIsRepeatedWithoutLossOrDuplicates) {
    host::MemorySink output;
    host::BufferedSink buffered(output, 8);
    // The output refuses every other write.
    output.failWhen = [](std::uint64_t attempt, std::span<const std::uint8_t>) {
        return attempt % 2 == 0 ? host::kBusy : host::kSent;
    };
    Bytes expected;
    for (std::uint8_t n = 0; n < 20; ++n) {
        const Bytes send = bytes(1 + n % 9, static_cast<std::uint8_t>(10 * n));
        host::SendStatus status;
        while ((status = buffered.send(send)) != host::kSent) ASSERT_EQ(status, host::kBusy);
        expected.insert(expected.end(), send.begin(), send.end());
    }
    while (buffered.flush() != host::kSent) {
    }
    EXPECT_EQ(output.bytes(), expected);
}

}  // namespace

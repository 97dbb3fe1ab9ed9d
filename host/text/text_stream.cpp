/*
 * Collects the job's bytes in a scratch buffer and sends them, like the module's own text
 * commands, through one retrier that repeats a refused send. Both commands empty the buffer first,
 * so the printer gets everything in call order. Bytes written last stay buffered until a later
 * call sends them.
 */
#include "host/text/text_stream.hpp"

#include <algorithm>
#include <cstring>

namespace host {

TextStream::TextStream(Host& host, RetryPolicy retry)
    : host_(host),
      driver_(host),
      retrier_(*host.sink(), retry),
      buffer_(host.allocateScratch(kBufferBytes)) {}

bool TextStream::write(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        // A full buffer waits for the next byte: 600 bytes into an empty one send 512 and leave
        // 88.
        if (used_ == kBufferBytes && !flush()) return false;
        const std::size_t room = kBufferBytes - used_;
        const std::size_t take = std::min(room, bytes.size());
        std::memcpy(host_.scratch(platform::addOffset(buffer_, used_), take), bytes.data(), take);
        used_ = static_cast<std::uint16_t>(used_ + take);
        bytes = bytes.subspan(take);
    }
    return true;
}

bool TextStream::flush() {
    if (used_ == 0) return true;
    std::string why;
    if (!retrier_.untilSent([&] { return host_.sendBytes(buffer_, used_); }, &why)) {
        error_ = why;
        return false;
    }
    // Reached only once the send went through; after a failure the bytes stay buffered.
    used_ = 0;
    return true;
}

bool TextStream::moveRight(std::uint32_t distance) {
    if (!flush()) return false;
    // moveRight reports 1 whatever its send did, so the sink's failure count tells.
    const Sink& sink = *host_.sink();
    while (distance > 0) {
        // The largest even step a u16 holds: the printer moves in units of two width units, so odd
        // steps would not split evenly.
        const auto step = static_cast<std::uint16_t>(std::min<std::uint32_t>(distance, 0xFFFE));
        auto attempt = [&]() -> std::uint16_t {
            const std::uint64_t failures = sink.counters().failures;
            driver_.moveRight(step);
            return sink.counters().failures == failures ? kSent : kBusy;
        };
        std::string why;
        if (!retrier_.untilSent(attempt, &why)) {
            error_ = why;
            return false;
        }
        distance -= step;
    }
    return true;
}

bool TextStream::flushLine() {
    if (!flush()) return false;
    std::string why;
    if (!retrier_.untilSent([&] { return driver_.flushLine(); }, &why)) {
        error_ = why;
        return false;
    }
    return true;
}

}  // namespace host

// Gathers sends and passes them on in writes of up to `capacity` bytes, for outputs where
// every write costs system calls (the CUPS filters' pipe to the backend: a page is hundreds
// of sends of a few bytes each). A send is taken whole into the buffer (status 0), or, when
// the buffer must be passed on first and the output refuses it, not at all, with the
// output's status; the buffer then waits for the next send or flush() to go out. The
// stream is the same bytes in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "host/runtime/sink.hpp"

namespace host {

class BufferedSink : public Sink {
  public:
    static constexpr std::size_t kDefaultCapacity = 64 * 1024;

    explicit BufferedSink(Sink& inner, std::size_t capacity = kDefaultCapacity)
        : inner_(inner), capacity_(capacity) {
        buffer_.reserve(capacity);
    }
    std::string lastError() const override { return inner_.lastError(); }

    // Passes on what the buffer holds; the output's status when it refuses it.
    SendStatus flush() {
        if (buffer_.empty()) return kSent;
        const SendStatus status = inner_.send(buffer_);
        if (status == kSent) buffer_.clear();
        return status;
    }

  protected:
    SendStatus write(std::span<const std::uint8_t> bytes) override {
        if (buffer_.size() + bytes.size() > capacity_) {
            if (const SendStatus status = flush(); status != kSent) return status;
            if (bytes.size() >= capacity_) return inner_.send(bytes);
        }
        buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
        return kSent;
    }

  private:
    Sink& inner_;
    std::size_t capacity_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace host

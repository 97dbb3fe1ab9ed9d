// A sink that refuses sends at random, for testing that jobs recover from a busy printer:
// each send fails with probability `rate` (seeded, so runs repeat), never more than three
// times in a row, and a refused send takes nothing.
#pragma once

#include <cstdint>
#include <random>

#include "host/runtime/sink.hpp"

namespace host {

class FlakySink : public Sink {
  public:
    FlakySink(Sink& inner, double rate, std::uint32_t seed = 1)
        : inner_(inner), rate_(rate), random_(seed) {}
    std::string lastError() const override { return "simulated send failure"; }
    std::uint64_t refused() const { return refused_; }

  protected:
    SendStatus write(std::span<const std::uint8_t> bytes) override {
        if (failuresInRow_ < kMostInRow && chance_(random_) < rate_) {
            ++failuresInRow_;
            ++refused_;
            return kBusy;
        }
        failuresInRow_ = 0;
        return inner_.send(bytes);
    }

  private:
    static constexpr int kMostInRow = 3;
    Sink& inner_;
    double rate_;
    std::mt19937 random_;
    std::uniform_real_distribution<double> chance_{0.0, 1.0};
    int failuresInRow_ = 0;
    std::uint64_t refused_ = 0;
};

}  // namespace host

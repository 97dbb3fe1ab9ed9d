// A sink that passes sends on, but refuses one send (taking nothing) once a stop has been
// asked for, so that the module's printStrip returns between two sends and the job can end
// the strip after the pass in progress.
#pragma once

#include <functional>
#include <utility>

#include "host/runtime/sink.hpp"

namespace host {

class StoppingSink : public Sink {
  public:
    StoppingSink(Sink& inner, std::function<bool()> stopAsked)
        : inner_(inner), stopAsked_(std::move(stopAsked)) {}
    // Refuses one send again after the next stop.
    void rearm() { refused_ = false; }
    std::string lastError() const override { return refusedNow_ ? "stopping" : inner_.lastError(); }

  protected:
    SendStatus write(std::span<const std::uint8_t> bytes) override {
        refusedNow_ = !refused_ && stopAsked_();
        if (refusedNow_) {
            refused_ = true;
            return kBusy;
        }
        return inner_.send(bytes);
    }

  private:
    Sink& inner_;
    std::function<bool()> stopAsked_;
    bool refused_ = false;
    bool refusedNow_ = false;
};

}  // namespace host

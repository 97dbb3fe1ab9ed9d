// A sink that hands on every send to another and keeps a copy of what that one took: the
// whole stream, for figures worked out once the job is done (pinprint print --stats).
#pragma once

#include <string>

#include "host/runtime/sink.hpp"

namespace host {

class CopyingSink : public Sink {
  public:
    CopyingSink(Sink& inner, std::string& copy) : inner_(inner), copy_(copy) {}
    std::string lastError() const override { return inner_.lastError(); }

  protected:
    SendStatus write(std::span<const std::uint8_t> bytes) override {
        const SendStatus status = inner_.send(bytes);
        if (status == kSent)
            copy_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return status;
    }

  private:
    Sink& inner_;
    std::string& copy_;
};

}  // namespace host

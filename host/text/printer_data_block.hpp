// The width table as the host's printer data, held for a job that measures proportional
// text: allocated from the host's memory and named as its printerData while it lives.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "host/runtime/host.hpp"
#include "interface/host_interface.hpp"

namespace host {

class PrinterDataBlock {
  public:
    static constexpr std::uint16_t kTag = 0x54;

    PrinterDataBlock(Host& host, const std::vector<std::uint8_t>& bytes)
        : host_(host), size_(static_cast<std::uint16_t>(bytes.size())) {
        if (bytes.empty()) return;
        handle_ = host.allocMem(hostif::kAllocFlags, size_, kTag);
        if (platform::isNone(handle_)) return;
        std::memcpy(host.resolveHandle(handle_, size_), bytes.data(), size_);
        host.setPrinterData(handle_);
    }
    ~PrinterDataBlock() {
        if (platform::isNone(handle_)) return;
        host_.setPrinterData(0);
        host_.freeMem(handle_, size_);
    }
    PrinterDataBlock(const PrinterDataBlock&) = delete;
    PrinterDataBlock& operator=(const PrinterDataBlock&) = delete;
    bool failed() const { return size_ > 0 && platform::isNone(handle_); }

  private:
    Host& host_;
    std::uint16_t size_;
    MemHandle handle_ = 0;
};

}  // namespace host

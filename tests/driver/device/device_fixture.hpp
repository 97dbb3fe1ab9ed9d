// A configuration database for the device tests, with the two key sets told apart by their
// values, and a DeviceRecord in host memory.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "host/runtime/config_database.hpp"
#include "host/runtime/host.hpp"
#include "interface/host_interface.hpp"

namespace device_test {

constexpr std::uint16_t kRecordBytes = hostif::device::minimumBytes;
constexpr std::uint8_t kRecordFill = 0xAA;  // what the host's record holds before openDevice

struct DeviceSetup {
    std::uint16_t planeWord = 1;  // key 0x113: the low byte is the plane count
    std::uint16_t pins = 24;
    std::uint16_t columnBuffer = 0x4000;
    std::array<std::uint16_t, 13> sizes = {8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 8, 6};
    std::uint16_t lastBlockBytes = 4;  // sub-block 13
    // Counted pass headers as stored: the length byte and nine more.
    std::vector<std::uint8_t> header0 = {5, 0x1B, 0x2A, 0x27, 0, 0, 0, 0, 0, 0};
    std::vector<std::uint8_t> header1 = {5, 0x1B, 0x2A, 0x28, 0, 0, 0, 0, 0, 0};
};

// Byte `i` of font sub-block `k` in key set `set` (0 or 1): word 0 of the sub-block is
// 0x<set+1><k>, word 1 0x<set+1><k+0x80>, and the rest counts up.
std::uint8_t subBlockByte(int set, std::size_t k, std::size_t i);

// Both key sets; values that differ between them tell which set a query read.
host::ConfigDatabase deviceConfig(const DeviceSetup& setup);

std::uint32_t fontDataSize(const DeviceSetup& setup);

// A DeviceRecord of kRecordBytes in host memory, filled with kRecordFill.
platform::MemHandle newDeviceRecord(host::Host& host);

}  // namespace device_test

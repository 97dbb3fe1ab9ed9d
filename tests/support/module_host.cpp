/*
 * Gives tests a host with the module loaded, and turns bytes into spaced hex text and back, so
 * that streams can be written and compared as readable strings.
 */
#include "tests/support/module_host.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "driver/base/module_runtime.hpp"
#include "driver/loader/module_load.hpp"

namespace testing_support {

const hostif::ModuleImage& inProcessImage() {
    return driver::moduleImage();
}

// ADD_FAILURE marks the test failed but does not stop it, so `module` can still be null
// afterwards.
ModuleHost::ModuleHost(Load load, host::HostOptions options) : HostWithModule(load, options) {
    if (!module) ADD_FAILURE() << error;
}

std::vector<std::uint8_t> hexBytes(const std::string& hex) {
    std::vector<std::uint8_t> bytes;
    std::string digits;
    for (char c : hex) {
        if (c != ' ') digits += c;
    }
    // Spaces are gone by now, so "1B4A" and "1B 4A" both give 0x1B, 0x4A. A last digit without a
    // partner is dropped.
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(digits.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string toHex(const std::vector<std::uint8_t>& bytes) {
    std::string text;
    char digits[4];
    for (std::uint8_t byte : bytes) {
        std::snprintf(digits, sizeof digits, "%02x", byte);
        if (!text.empty()) text += ' ';
        text += digits;
    }
    return text;
}

}  // namespace testing_support

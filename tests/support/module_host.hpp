// Tests' host: the shared harness's host with a memory sink and the real module, loaded either
// from its shared library or from the copy linked into the test program. A module that does not
// load fails the test.
#pragma once

#include <string>
#include <vector>

#include "tests/support/harness/module_harness.hpp"

namespace testing_support {

struct ModuleHost : HostWithModule<host::MemorySink> {
    explicit ModuleHost(Load load = Load::inProcess, host::HostOptions options = {});
};

// The module image linked into this program (the same code as the shared library).
const hostif::ModuleImage& inProcessImage();

std::vector<std::uint8_t> hexBytes(const std::string& hex);
std::string toHex(const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support

// Pattern fills of a one-strip page by each way the module can draw them: through the real
// host and drawPattern, or by either fill kernel on plain memory.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/harness/raster_host.hpp"

namespace raster_test {

using testing_support::FillPattern;
using testing_support::RasterHost;

enum class FillPath { module, fetchPut, streamed };
std::string pathName(FillPath path);
inline void PrintTo(FillPath path, std::ostream* out) {
    *out << pathName(path);
}

struct FillCall {
    std::uint16_t x, y, w, h;
    std::uint16_t ink;  // on the module path: 0 draws colour 0, any other value colour 1
};

// A page of `rows` rows of `rowBytes` bytes, filled with `background` and then `call`.
std::vector<std::uint8_t> runFill(FillPath path, std::uint16_t rowBytes, std::uint16_t rows,
                                  const std::vector<std::uint8_t>& background,
                                  const FillPattern& pattern, const FillCall& call);

// The same fill by the per-dot rule.
std::vector<std::uint8_t> modelFill(std::uint16_t rowBytes, std::uint16_t rows,
                                    const std::vector<std::uint8_t>& background,
                                    const FillPattern& pattern, const FillCall& call);

}  // namespace raster_test

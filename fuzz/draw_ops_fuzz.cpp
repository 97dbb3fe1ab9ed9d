// Fuzz target for the drawing operations with any arguments, through the real host: a
// bundled profile opens the device and sizes the bands, then random spans, runs, rectangles,
// lines and pattern fills go through the DeviceRecord's code addresses into one strip, and
// every plane buffer must equal a dot-by-dot model of the strip afterwards. A drawing that
// reaches outside its buffer stops at the address space's bounds check; one that draws a
// wrong dot breaks the model. The strip is then printed, so that the conversion sees the
// random dots too.
//
// Input: a header of 8 bytes, then up to three pattern records and drawing commands.
//   header   profile, row bytes (2), passes on the page, strip index (2), background, count
//   pattern  width (2), height, start row (2), start bit (2), then its rows' bytes
//   command  kind, five 16-bit arguments (x, y, w / x1, h / y1, colour)
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/fuzz_host.hpp"
#include "host/profile/profile.hpp"
#include "host/runtime/driver_calls.hpp"
#include "interface/host_interface.hpp"
#include "platform/little_endian.hpp"
#include "tests/support/harness/dot_model.hpp"
#include "tests/support/harness/module_internals.hpp"

namespace {

using fuzz::check;

// A 9-pin, a 24-pin and a four-colour 24-pin printer: 8 or 24 pins, one or four planes.
const host::Profile& profile(std::uint8_t choice) {
    static const std::array<host::Profile, 3> profiles = [] {
        std::array<host::Profile, 3> loaded;
        const char* stems[] = {"fx-120", "lq-180", "lq-180-colour"};
        for (std::size_t i = 0; i < loaded.size(); ++i) {
            host::ProfileError error;
            auto read = host::loadProfile(host::resolveProfilePath(stems[i]), &error);
            check(read.has_value(), "the bundled profiles load");
            loaded[i] = *read;
        }
        return loaded;
    }();
    return profiles[choice % profiles.size()];
}

// Reads the input front to back; past its end every value is 0.
class Input {
  public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool done() const { return at_ >= size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::uint16_t word() {
        const std::uint8_t low = byte();
        return static_cast<std::uint16_t>(low | byte() << 8);
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

struct PlacedPattern {
    testing_support::FillPattern model;
    platform::Addr descriptor;
};

// A PatternDesc and its rows in host memory, rows right behind the descriptor.
PlacedPattern placePattern(host::Host& host, Input& in) {
    const auto width = static_cast<std::uint16_t>(in.word() % 600);
    const auto height = static_cast<std::uint16_t>(in.byte() % 20);
    // Start row and bit inside the pattern, as the host gives them.
    const std::uint16_t startRow = in.word();
    const std::uint16_t startBit = in.word();
    testing_support::FillPattern p(
        width, height, height == 0 ? startRow : static_cast<std::uint16_t>(startRow % height),
        width == 0 ? startBit : static_cast<std::uint16_t>(startBit % width));
    for (std::uint8_t& b : p.bits) b = in.byte();
    const platform::Addr record = testing_support::placePattern(host, p);
    return {std::move(p), record};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    const host::Profile& printer = profile(in.byte());
    const std::uint16_t rowBytes = static_cast<std::uint16_t>(1 + in.word() % printer.rowBytes());
    const std::uint16_t totalPasses = static_cast<std::uint16_t>(1 + in.byte());
    const std::uint16_t stripChoice = in.word();
    const std::uint8_t background = in.byte();
    const std::uint8_t counts = in.byte();

    fuzz::FuzzHost fh;
    host::Host& host = fh.host;
    host.setConfig(host::configFromProfile(printer));
    host.setColourPrinting(printer.colour ? 1 : 0);
    host::DriverCalls driver(host);
    const platform::MemHandle record =
        host.allocMem(hostif::kAllocFlags, hostif::device::minimumBytes, 0);
    check(driver.openDevice(0, record) == hostif::openResult::done, "a bundled profile opens");
    driver.setRowBytes(rowBytes);
    const std::uint16_t strips = driver.allocBands(totalPasses, record);
    check(strips != 0, "the default budget holds the bands");
    const std::uint16_t rowsPerStrip = platform::loadU16(
        host.resolveHandle(record, hostif::device::minimumBytes) + hostif::device::stripHeight);
    const unsigned planes = printer.planes;
    // Mostly a strip of the page; with the top bit set, any strip number at all.
    const std::uint16_t strip =
        stripChoice & 0x8000 ? stripChoice : static_cast<std::uint16_t>(stripChoice % strips);
    driver.setStripIndex(strip);
    driver.clearBands();

    const std::uint32_t planeBytes = std::uint32_t{rowBytes} * rowsPerStrip;
    std::vector<std::uint8_t*> buffers;
    for (unsigned i = 0; i < planes; ++i) {
        buffers.push_back(
            host.resolveHandle(testing_support::internals::planeBuffer(i), planeBytes));
        std::memset(buffers.back(), background, planeBytes);
    }
    testing_support::ModelStrip model(rowBytes, rowsPerStrip, strip, planes, background);

    std::vector<PlacedPattern> patterns;
    for (unsigned i = 0; i < counts % 4u; ++i) patterns.push_back(placePattern(host, in));

    host::DeviceOps ops(host, record);
    while (!in.done()) {
        const std::uint8_t kind = in.byte();
        const std::uint16_t a = in.word(), b = in.word(), c = in.word(), d = in.word();
        const std::uint16_t colour = in.word();
        switch (kind % 5) {
            case 0:
                ops.hspan(a, b, c, colour);
                model.rect(a, b, c, 1, colour);
                break;
            case 1:
                ops.vline(a, b, c, colour);
                model.rect(a, b, 1, c, colour);
                break;
            case 2:
                ops.rect(a, b, c, d, colour);
                model.rect(a, b, c, d, colour);
                break;
            case 3:
                ops.line(a, b, c, d, colour);
                model.line(a, b, c, d, colour);
                break;
            default:
                if (patterns.empty()) break;
                const PlacedPattern& p = patterns[(kind / 5u) % patterns.size()];
                ops.pattern(a, b, c, d, p.descriptor, colour);
                model.pattern(a, b, c, d, p.model, colour);
                break;
        }
    }
    for (unsigned i = 0; i < planes; ++i) {
        check(std::equal(buffers[i], buffers[i] + planeBytes, model.plane(i).begin()),
              "every plane buffer holds the model's dots");
    }

    check(driver.printStrip() == 0, "a memory sink takes the whole strip");
    driver.closeDevice();
    host.freeMem(record, hostif::device::minimumBytes);
    check(host.memory().blocksHeld() == 0 && host.memory().farBlocksHeld() == 0,
          "closeDevice releases the bands and the font data");
    return 0;
}

// Fuzz target for the CUPS raster reader: libcups's header reading, the header checks and
// the rows as the filter turns them into colours. The input is a raster stream; its last
// byte picks a four-colour printer (bit 0). A page that passes the checks promises a
// consistent format, and reading its rows (the first 64 of each page, to keep runs short)
// stays within the sizes the header gave.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_host.hpp"
#include "host/cups/raster_reader.hpp"
#include "host/cups/raster_rows.hpp"

namespace {

constexpr int kMostPages = 4;
constexpr std::uint32_t kMostRowsRead = 64;
constexpr std::uint32_t kPrintableWidth = 1440;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const bool fourColour = size > 0 && (data[size - 1] & 1) != 0;
    const int fd = ::memfd_create("raster", 0);
    if (fd < 0) return 0;
    for (std::size_t done = 0; done < size;) {
        const ssize_t written = ::write(fd, data + done, size - done);
        if (written <= 0) break;
        done += static_cast<std::size_t>(written);
    }
    ::lseek(fd, 0, SEEK_SET);
    {
        host::RasterReader reader(fd);
        host::RasterFormat format;
        std::string error;
        for (int page = 0; page < kMostPages; ++page) {
            const auto next = reader.nextPage(&format, &error);
            if (next != host::RasterReader::Next::page) {
                fuzz::check(next == host::RasterReader::Next::end || error.rfind("page ", 0) == 0 ||
                                error == "the input is not a CUPS raster stream",
                            "a refusal names the page");
                break;
            }
            fuzz::check(format.width >= 1 && format.width <= host::kMostRasterDots,
                        "width within limits");
            fuzz::check(format.height >= 1 && format.height <= host::kMostRasterRows,
                        "height within limits");
            const std::uint32_t width = std::min(format.width, kPrintableWidth);
            host::RasterRows rows(reader, format, width, fourColour);
            std::vector<std::uint8_t> colours(width);
            std::vector<std::uint8_t> packed((width + 7) / 8);
            const std::uint32_t count = std::min(format.height, kMostRowsRead);
            for (std::uint32_t y = 0; y < count; ++y) {
                if (rows.packed() && y % 2 == 0) {
                    rows.nextPacked(packed);
                } else {
                    rows.next(colours);
                    for (std::uint8_t colour : colours) fuzz::check(colour < 16, "4-bit colours");
                }
            }
            if (count < format.height) break;  // the rest of the page is not read
        }
    }
    ::close(fd);
    return 0;
}

#include "tests/app/raster_files.hpp"

#include <cups/raster.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

namespace testing_support {

void writePwgRaster(const std::string& path, const std::string& media, unsigned dpi,
                    const Bitmap& bitmap, int pages) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
    cups_page_header2_t header;
    cupsRasterInitPWGHeader(&header, pwgMediaForPWG(media.c_str()), "black_1",
                            static_cast<int>(dpi), static_cast<int>(dpi), "one-sided", nullptr);
    header.cupsInteger[0] = static_cast<unsigned>(pages);  // total page count
    std::vector<unsigned char> line(header.cupsBytesPerLine);
    for (int page = 0; page < pages; ++page) {
        cupsRasterWriteHeader2(raster, &header);
        for (std::uint32_t y = 0; y < header.cupsHeight; ++y) {
            std::fill(line.begin(), line.end(), 0);
            for (std::uint32_t x = 0; x < header.cupsWidth; ++x) {
                if (y < bitmap.height && x < bitmap.width && bitmap.dot(x, y)) {
                    line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                }
            }
            cupsRasterWritePixels(raster, line.data(), header.cupsBytesPerLine);
        }
    }
    cupsRasterClose(raster);
    ::close(fd);
}

void writePbm(const std::string& path, const Bitmap& bitmap, std::uint32_t left,
              std::uint32_t width) {
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << width << " " << bitmap.height << "\n";
    std::vector<char> row((width + 7) / 8);
    for (std::uint32_t y = 0; y < bitmap.height; ++y) {
        std::fill(row.begin(), row.end(), 0);
        for (std::uint32_t x = 0; x < width; ++x) {
            if (bitmap.dot(left + x, y)) row[x / 8] |= static_cast<char>(0x80 >> (x % 8));
        }
        out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
}

struct FifoDevice::State {
    std::size_t holdAfter;
    std::chrono::milliseconds hold;
    std::vector<std::uint8_t> bytes;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::thread reader;
};

FifoDevice::FifoDevice(const std::string& path, std::size_t holdAfter,
                       std::chrono::milliseconds hold)
    : path_(path), state_(new State{holdAfter, hold, {}, {}, {}, {}}) {
    ::mkfifo(path.c_str(), 0600);
}

void FifoDevice::start() {
    state_->reader = std::thread([this] {
        State& s = *state_;
        // Non-blocking open and reads, so that the test's time limit always holds.
        const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
        if (fd < 0) return;
        bool held = false, writerSeen = false;
        std::uint8_t buffer[65536];
        while (!s.stop) {
            if (!held && s.bytes.size() >= s.holdAfter) {
                held = true;
                std::this_thread::sleep_for(s.hold);
            }
            const std::size_t room =
                held ? sizeof buffer : std::min(sizeof buffer, s.holdAfter - s.bytes.size());
            const ssize_t got = ::read(fd, buffer, room == 0 ? 1 : room);
            if (got > 0) {
                writerSeen = true;
                s.bytes.insert(s.bytes.end(), buffer, buffer + got);
            } else if (got == 0 && writerSeen) {
                break;  // the writer closed the device
            } else {
                pollfd ready{fd, POLLIN, 0};
                ::poll(&ready, 1, 50);
            }
        }
        ::close(fd);
        s.done = true;
    });
}

std::vector<std::uint8_t> FifoDevice::finish(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!state_->done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state_->stop = true;
    if (state_->reader.joinable()) state_->reader.join();
    return state_->bytes;
}

FifoDevice::~FifoDevice() {
    state_->stop = true;
    if (state_->reader.joinable()) state_->reader.join();
    ::unlink(path_.c_str());
    delete state_;
}

}  // namespace testing_support

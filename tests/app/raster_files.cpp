/*
 * Turns a dot function into packed 1-bit files and plays a printer that pauses. Both writers build
 * one row at a time, asking the bitmap for each dot. The socket printer shares its state between
 * the calling thread and one reader thread, which accepts a single connection and collects its
 * bytes. Callers steer that thread through atomic flags and read the bytes only after joining it.
 */
#include "tests/app/raster_files.hpp"

#include <arpa/inet.h>
#include <cups/raster.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include <atomic>
#include <fstream>
#include <thread>

#include "tests/support/loopback_server.hpp"

namespace testing_support {

void writePwgRaster(const std::string& path, const std::string& media, unsigned dpi,
                    const Bitmap& bitmap, int pages, unsigned verticalDpi) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    cups_raster_t* raster = cupsRasterOpen(fd, CUPS_RASTER_WRITE_PWG);
    cups_page_header2_t header;
    // A vertical resolution of 0 means the same as across. The header then fixes the page's width,
    // height and line length, whatever the bitmap's size.
    cupsRasterInitPWGHeader(
        &header, pwgMediaForPWG(media.c_str()), "black_1", static_cast<int>(dpi),
        static_cast<int>(verticalDpi != 0 ? verticalDpi : dpi), "one-sided", nullptr);
    header.cupsInteger[0] = static_cast<unsigned>(pages);  // total page count
    std::vector<unsigned char> line(header.cupsBytesPerLine);
    for (int page = 0; page < pages; ++page) {
        cupsRasterWriteHeader2(raster, &header);
        for (std::uint32_t y = 0; y < header.cupsHeight; ++y) {
            // The buffer is reused and dots are only ORed in, so without clearing, each row would
            // keep the dots of those above.
            std::fill(line.begin(), line.end(), 0);
            for (std::uint32_t x = 0; x < header.cupsWidth; ++x) {
                // The bounds are tested before the call, so dot is never asked outside the bitmap
                // and the rest of the page stays white.
                if (y < bitmap.height && x < bitmap.width && bitmap.dot(x, y)) {
                    // The leftmost dot is the highest bit: x = 10 sets 0x20 in byte 1.
                    line[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
                }
            }
            cupsRasterWritePixels(raster, line.data(), header.cupsBytesPerLine);
        }
    }
    // Closing the raster stream does not close the descriptor it was opened on.
    cupsRasterClose(raster);
    ::close(fd);
}

// Rows are padded to whole bytes, so a width of 1485 takes 186. The columns are not checked
// against the bitmap's width; dot must answer for each of them.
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

// The flags are atomic because both threads use them while the reader runs; bytes has no lock and
// belongs to the reader until it is joined.
struct SocketPrinter::State {
    std::size_t holdAfter;
    std::chrono::milliseconds hold;
    int listener = -1;
    int port = 0;
    std::vector<std::uint8_t> bytes;
    std::atomic<bool> stop{false};
    std::atomic<bool> done{false};
    std::atomic<bool> holding{false};
    std::thread reader;
};

SocketPrinter::SocketPrinter(std::size_t holdAfter, std::chrono::milliseconds hold)
    : state_(new State{holdAfter, hold, -1, 0, {}, {}, {}, {}, {}}) {
    State& s = *state_;
    // A small receive window, so that a pause is felt at once by the sender.
    s.listener = listenOnLoopbackWithSmallWindow(1, &s.port);
    s.reader = std::thread([&s] {
        int connection = -1;
        // Polling in 50 ms steps lets the thread notice stop even when no client ever connects.
        while (!s.stop && connection < 0) {
            pollfd ready{s.listener, POLLIN, 0};
            if (::poll(&ready, 1, 50) > 0) connection = ::accept(s.listener, nullptr, nullptr);
        }
        bool held = false;
        std::uint8_t buffer[65536];
        while (!s.stop && connection >= 0) {
            // The pause happens once, and holding stays true after it. The sleep does not look at
            // stop, so a join during it waits for the rest.
            if (!held && s.bytes.size() >= s.holdAfter) {
                held = true;
                s.holding = true;
                std::this_thread::sleep_for(s.hold);
            }
            pollfd ready{connection, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0) continue;
            // Before the pause a read is cut to what is still missing: with holdAfter 2000 and
            // 1500 bytes taken, at most 500, so it begins at exactly 2000.
            const std::size_t room =
                held ? sizeof buffer : std::min(sizeof buffer, s.holdAfter - s.bytes.size());
            const ssize_t got = ::recv(connection, buffer, std::max<std::size_t>(room, 1), 0);
            if (got <= 0) break;  // the printer application closed the connection
            s.bytes.insert(s.bytes.end(), buffer, buffer + got);
        }
        if (connection >= 0) ::close(connection);
        s.done = true;
    });
}

std::string SocketPrinter::uri() const {
    return "socket://127.0.0.1:" + std::to_string(state_->port);
}

bool SocketPrinter::waitUntilHolding(std::chrono::seconds limit) const {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!state_->holding && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return state_->holding;
}

// When the limit passes first, the reader is stopped and the bytes so far are returned. The join
// must precede the copy; a second call finds nothing to join and returns the same bytes.
std::vector<std::uint8_t> SocketPrinter::finish(std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!state_->done && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    state_->stop = true;
    if (state_->reader.joinable()) state_->reader.join();
    return state_->bytes;
}

// The reader uses the listener and the state, so it is joined before either goes away.
SocketPrinter::~SocketPrinter() {
    state_->stop = true;
    if (state_->reader.joinable()) state_->reader.join();
    ::close(state_->listener);
    delete state_;
}

}  // namespace testing_support

// An input file read from its first byte on through one buffer. Format sniffing, the header
// parsers and the decoders all read from here, so standard input works like a file and the
// bytes a sniff looked at are not lost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace image {

class ByteSource {
  public:
    // Opens `path`, "-" being standard input. A folder or a file that cannot be opened gives
    // nothing and the system's reason in `error`.
    static std::unique_ptr<ByteSource> open(const std::string& path, std::string* error);
    // An open descriptor, read from where it stands (standard input, a printer
    // application's spooled document); it stays open. A regular file is read at this
    // source's own offset, so that several sources read one descriptor independently.
    static std::unique_ptr<ByteSource> fromDescriptor(int fd, std::string* error);
    // The given bytes, as if read from a file (tests, fuzz targets).
    static std::unique_ptr<ByteSource> fromBytes(std::string bytes);
    ~ByteSource();
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;

    // Up to `count` bytes ahead, without consuming them; fewer only at the end.
    std::span<const std::uint8_t> peek(std::size_t count);
    // Copies up to `count` bytes to `out`; returns how many, fewer only at the end.
    std::size_t read(std::uint8_t* out, std::size_t count);
    // The next byte, or -1 at the end.
    int get() {
        if (position_ == end_ && !refill()) return -1;
        return buffer_[position_++];
    }
    // The next byte without consuming it, or -1 at the end.
    int peekByte() {
        if (position_ == end_ && !refill()) return -1;
        return buffer_[position_];
    }
    // Consumes whatever the buffer holds now (at least one byte unless at the end), for
    // decoders that take bytes in chunks.
    std::span<const std::uint8_t> takeBuffered();
    // All remaining bytes, when there are at most `limit`; false otherwise.
    bool readRest(std::string* bytes, std::uint64_t limit);

    // A read error from the system; empty when the end was a true end of file.
    const std::string& readError() const { return readError_; }
    // The path of a regular file that a library may open itself, else empty.
    const std::string& regularFilePath() const { return regularPath_; }
    // Bytes consumed so far.
    std::uint64_t offset() const { return consumed_ + position_; }

  private:
    ByteSource() = default;
    bool refill();

    static constexpr std::size_t kBufferBytes = 64 * 1024;
    int fd_ = -1;
    bool ownsFd_ = false;
    bool atEnd_ = false;
    bool positioned_ = false;  // a regular file, read with pread at fileOffset_
    std::uint64_t fileOffset_ = 0;
    std::vector<std::uint8_t> buffer_;
    std::size_t position_ = 0;
    std::size_t end_ = 0;
    std::uint64_t consumed_ = 0;  // bytes before buffer_[0]
    std::string readError_;
    std::string regularPath_;
};

}  // namespace image

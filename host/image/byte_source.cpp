/*
 * Feeds bytes from a descriptor or from memory through one buffer, whose unread part lies between
 * position_ and end_. The reading calls take from that part and call refill() when it runs short.
 * End of file and a read error both set atEnd_ for good; only the error leaves a text in
 * readError_. Spans handed out point into the buffer, so they hold only until a later call refills
 * it.
 */
#include "host/image/byte_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace image {

std::unique_ptr<ByteSource> ByteSource::open(const std::string& path, std::string* error) {
    if (path == "-") return fromDescriptor(STDIN_FILENO, error);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<ByteSource> source = fromDescriptor(fd, error);
    if (!source) {
        ::close(fd);
        return nullptr;
    }
    // Set only now, so a source that fails above never closes the descriptor itself and the close
    // there is the only one.
    source->ownsFd_ = true;
    // The real path replaces the one under /proc; a pipe or device gets none.
    if (source->positioned_) source->regularPath_ = path;
    return source;
}

std::unique_ptr<ByteSource> ByteSource::fromDescriptor(int fd, std::string* error) {
    std::unique_ptr<ByteSource> source(new ByteSource);
    source->fd_ = fd;
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        *error = std::strerror(errno);
        return nullptr;
    }
    if (S_ISDIR(status.st_mode)) {
        *error = std::strerror(EISDIR);
        return nullptr;
    }
    // A regular file is read at an offset of this source's own, from where the descriptor
    // stands now, so that several sources may read one descriptor, each from its start.
    if (S_ISREG(status.st_mode)) {
        const off_t at = ::lseek(fd, 0, SEEK_CUR);
        if (at >= 0) {
            source->positioned_ = true;
            source->fileOffset_ = static_cast<std::uint64_t>(at);
            // poppler opens a path of its own; the descriptor's does, from its start.
            if (at == 0) source->regularPath_ = "/proc/self/fd/" + std::to_string(fd);
        }
    }
    source->buffer_.resize(kBufferBytes);
    return source;
}

std::unique_ptr<ByteSource> ByteSource::fromBytes(std::string bytes) {
    std::unique_ptr<ByteSource> source(new ByteSource);
    source->buffer_.assign(bytes.begin(), bytes.end());
    source->end_ = source->buffer_.size();
    // Nothing lies behind these bytes: refill() returns at once and never reads from fd_, which
    // stays -1.
    source->atEnd_ = true;
    return source;
}

ByteSource::~ByteSource() {
    if (ownsFd_) ::close(fd_);
}

// Moves what is left to the buffer's start and reads more behind it; false when nothing
// more arrived.
bool ByteSource::refill() {
    if (atEnd_) return false;
    if (position_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + position_, end_ - position_);
        // position_ drops by as much as consumed_ grows, so offset() is the same before and after
        // the move.
        consumed_ += position_;
        end_ -= position_;
        position_ = 0;
    }
    const std::size_t before = end_;
    // One successful read ends the loop, so a pipe is not waited on until the buffer is full; only
    // an interrupted call is tried again. A buffer already full of unread bytes skips the loop and
    // gives false without marking the end.
    while (end_ < buffer_.size()) {
        const std::size_t room = buffer_.size() - end_;
        const ssize_t got =
            positioned_ ? ::pread(fd_, buffer_.data() + end_, room, static_cast<off_t>(fileOffset_))
                        : ::read(fd_, buffer_.data() + end_, room);
        if (got > 0) {
            end_ += static_cast<std::size_t>(got);
            fileOffset_ += static_cast<std::uint64_t>(got);
            break;
        }
        if (got == 0) {
            atEnd_ = true;
            break;
        }
        if (errno != EINTR) {
            readError_ = std::strerror(errno);
            atEnd_ = true;
            break;
        }
    }
    return end_ > before;
}

std::span<const std::uint8_t> ByteSource::peek(std::size_t count) {
    // A request above the buffer's size, 65536 bytes for a descriptor, gets at most that many.
    count = std::min(count, buffer_.size());
    while (end_ - position_ < count && refill()) {
    }
    return {buffer_.data() + position_, std::min(count, end_ - position_)};
}

std::size_t ByteSource::read(std::uint8_t* out, std::size_t count) {
    std::size_t copied = 0;
    while (copied < count) {
        if (position_ == end_ && !refill()) break;
        const std::size_t step = std::min(count - copied, end_ - position_);
        std::memcpy(out + copied, buffer_.data() + position_, step);
        position_ += step;
        copied += step;
    }
    return copied;
}

std::span<const std::uint8_t> ByteSource::takeBuffered() {
    if (position_ == end_ && !refill()) return {};
    std::span<const std::uint8_t> chunk(buffer_.data() + position_, end_ - position_);
    position_ = end_;
    return chunk;
}

bool ByteSource::readRest(std::string* bytes, std::uint64_t limit) {
    bytes->clear();
    for (;;) {
        std::span<const std::uint8_t> chunk = takeBuffered();
        if (chunk.empty()) return true;
        // On false, `bytes` keeps the chunks before the limit, and the chunk that passed it is
        // already consumed.
        if (bytes->size() + chunk.size() > limit) return false;
        bytes->append(reinterpret_cast<const char*>(chunk.data()), chunk.size());
    }
}

}  // namespace image

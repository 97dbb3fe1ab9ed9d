#include "host/image/resampler.hpp"

#include <algorithm>
#include <vector>

#include "host/image/pass_through.hpp"

namespace image {

namespace {

// Source pixels [first, first + count) with their weights, for one output pixel.
struct Span {
    std::uint32_t first;
    std::uint32_t count;
    std::uint32_t weightsAt;  // index of the first weight
};

// Output pixel i of `to` covers source units [i * from, (i + 1) * from), where a source pixel
// is `to` units wide; its weights are the units it shares with each source pixel.
void buildSpans(std::uint32_t from, std::uint32_t to, std::vector<Span>* spans,
                std::vector<std::uint32_t>* weights) {
    for (std::uint64_t i = 0; i < to; ++i) {
        const std::uint64_t begin = i * from, end = (i + 1) * from;
        const auto first = static_cast<std::uint32_t>(begin / to);
        const auto last = static_cast<std::uint32_t>((end - 1) / to);
        spans->push_back({first, last - first + 1, static_cast<std::uint32_t>(weights->size())});
        for (std::uint64_t s = first; s <= last; ++s) {
            const std::uint64_t overlap = std::min(end, (s + 1) * to) - std::max(begin, s * to);
            weights->push_back(static_cast<std::uint32_t>(overlap));
        }
    }
}

class AreaResampler : public RowReader {
  public:
    AreaResampler(RowReader& source, std::uint32_t width, std::uint32_t height)
        : source_(source), samples_(samplesPerPixel(source.header().kind)) {
        header_ = source.header();
        const double scaleX = double(width) / header_.width;
        const double scaleY = double(height) / header_.height;
        header_.dpiX *= scaleX;
        header_.dpiY *= scaleY;
        sourceWidth_ = header_.width;
        sourceHeight_ = header_.height;
        header_.width = width;
        header_.height = height;
        header_.bilevel = false;  // averaged pixels are grey
        buildSpans(sourceWidth_, width, &columns_, &columnWeights_);
        sourceRow_.resize(std::size_t{sourceWidth_} * samples_);
        narrowed_.resize(std::size_t{width} * samples_);
        sums_.resize(narrowed_.size());
    }

  protected:
    bool decodeRow(std::span<std::uint8_t> row) override;

  private:
    bool readNarrowed(std::uint32_t sourceY);

    RowReader& source_;
    unsigned samples_;
    std::uint32_t sourceWidth_ = 0, sourceHeight_ = 0;
    std::vector<Span> columns_;
    std::vector<std::uint32_t> columnWeights_;
    std::vector<std::uint8_t> sourceRow_;
    std::vector<std::uint32_t> narrowed_;  // the source row last read, resized across
    std::int64_t narrowedY_ = -1;
    std::vector<std::uint64_t> sums_;
};

// Reads source rows up to `sourceY` and resizes that one across; sums of at most
// 255 * sourceWidth fit 32 bits.
bool AreaResampler::readNarrowed(std::uint32_t sourceY) {
    while (narrowedY_ < std::int64_t{sourceY}) {
        if (!source_.readRow(sourceRow_)) return fail(source_.error());
        ++narrowedY_;
    }
    for (std::uint32_t x = 0; x < header_.width; ++x) {
        const Span& span = columns_[x];
        for (unsigned c = 0; c < samples_; ++c) {
            std::uint32_t sum = 0;
            for (std::uint32_t k = 0; k < span.count; ++k) {
                sum += columnWeights_[span.weightsAt + k] *
                       sourceRow_[(std::size_t{span.first} + k) * samples_ + c];
            }
            narrowed_[std::size_t{x} * samples_ + c] = sum;
        }
    }
    return true;
}

bool AreaResampler::decodeRow(std::span<std::uint8_t> row) {
    // Output row y covers source units [y * sourceHeight, (y + 1) * sourceHeight), a source
    // row being `height` units tall; worked out row by row, as a picture may be very tall.
    const std::uint64_t height = header_.height;
    const std::uint64_t begin = std::uint64_t{rowsRead()} * sourceHeight_;
    const std::uint64_t end = begin + sourceHeight_;
    std::fill(sums_.begin(), sums_.end(), 0);
    for (std::uint64_t sourceY = begin / height; sourceY <= (end - 1) / height; ++sourceY) {
        const auto y = static_cast<std::uint32_t>(sourceY);
        if (narrowedY_ != std::int64_t{y} && !readNarrowed(y)) return false;
        const std::uint64_t weight =
            std::min(end, (sourceY + 1) * height) - std::max(begin, sourceY * height);
        for (std::size_t i = 0; i < sums_.size(); ++i) sums_[i] += weight * narrowed_[i];
    }
    // Every output pixel's weights add up to sourceWidth * sourceHeight units: the mean,
    // rounded, is (sum + total / 2) / total. Dividing by multiplying with the reciprocal is
    // far quicker; the quotient it gives is corrected to the exact one (the sums stay below
    // 2^40, exact in a double).
    const std::uint64_t total = std::uint64_t{sourceWidth_} * sourceHeight_;
    const double reciprocal = 1.0 / static_cast<double>(total);
    for (std::size_t i = 0; i < sums_.size(); ++i) {
        const std::uint64_t rounded = sums_[i] + total / 2;
        auto quotient = static_cast<std::uint64_t>(static_cast<double>(rounded) * reciprocal);
        if (quotient * total > rounded) --quotient;
        if ((quotient + 1) * total <= rounded) ++quotient;
        row[i] = static_cast<std::uint8_t>(quotient);
    }
    return true;
}

}  // namespace

std::unique_ptr<RowReader> resample(RowReader& source, std::uint32_t width, std::uint32_t height) {
    if (width == source.header().width && height == source.header().height) {
        return std::make_unique<PassThrough>(source);
    }
    return std::make_unique<AreaResampler>(source, width, height);
}

}  // namespace image

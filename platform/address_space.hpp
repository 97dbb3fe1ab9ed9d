// The segmented address space: data segments with bounds-checked resolution, and code
// segments whose offsets name registered entry points.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/address.hpp"
#include "platform/fault.hpp"
#include "platform/signature.hpp"

namespace platform {

constexpr std::uint32_t kSegmentLimit = 0x10000;  // a segment spans at most 64 KiB

class AddressSpace {
  public:
    AddressSpace();
    AddressSpace(const AddressSpace&) = delete;
    AddressSpace& operator=(const AddressSpace&) = delete;

    // Data segments. A segment shows `limit` bytes from `base`. A new segment's base must be
    // even; remapping (a window showing a block from some byte on) may make it odd.
    std::uint16_t mapData(std::uint8_t* base, std::uint32_t limit, std::string name);
    // Every drawing call remaps a window, so this stays inline.
    void remapData(std::uint16_t segment, std::uint8_t* base, std::uint32_t limit) {
        if (segment >= data_.size() || data_[segment].end == 0 || limit > kSegmentLimit) {
            badRemap(segment, limit);
        }
        data_[segment] = DataRange{base, (base == nullptr ? 0 : limit) + 1};
    }
    void release(std::uint16_t segment);

    // Memory of the exact range [address, address + length); faults when it leaves the segment.
    std::uint8_t* resolve(Addr address, std::uint32_t length) const {
        const std::uint16_t segment = segmentOf(address);
        if (segment < data_.size()) {
            const DataRange& range = data_[segment];
            if (static_cast<std::uint32_t>(offsetOf(address)) + length < range.end) {
                return range.base + offsetOf(address);
            }
        }
        outOfBounds(address, length);
    }
    bool isValid(Addr address, std::uint32_t length) const;
    // Bytes a data segment shows, 0 for any other segment: what the machine's load-segment-
    // limit query tells, so that code can learn how far a window reaches without faulting.
    std::uint32_t segmentLimit(std::uint16_t segment) const;

    // Code segments and entry points.
    std::uint16_t newCodeSegment(std::string name);
    template <class R, class... A>
    Addr registerEntry(std::uint16_t codeSegment, R (*function)(A...), std::string name) {
        return addEntry(codeSegment, reinterpret_cast<void (*)()>(function),
                        signatureCode<R, A...>(), std::move(name));
    }
    // An entry that reports `name` as a call that must never happen.
    Addr registerTrap(std::uint16_t codeSegment, std::string name);

    // Calls the entry at `code` with words in declared order; faults on a signature mismatch.
    template <class R, class... A>
    R call(Addr code, A... arguments) const {
        using Function = R (*)(A...);
        auto function = reinterpret_cast<Function>(lookup(code, signatureCode<R, A...>()));
        return function(arguments...);
    }
    // The same, with the argument words converted to the parameters of signature `Sig`.
    template <class Sig, class... A>
    auto invoke(Addr code, A... arguments) const;
    template <class Sig>
    Addr registerAs(std::uint16_t codeSegment, Sig* function, std::string name) {
        return registerEntry(codeSegment, function, std::move(name));
    }
    const std::string& entryName(Addr code) const;

  private:
    enum class Kind : std::uint8_t { unused, data, code };
    struct CallTarget {
        void (*function)();
        std::uint32_t signature;  // kTrapSignature for a trap
    };
    // No signature code has an argument count above 12 (bits 2-5), so no call matches it.
    static constexpr std::uint32_t kTrapSignature = 0xFFFFFFFF;
    struct Entry {
        bool trap;
        std::string name;
    };
    struct Segment {
        Kind kind = Kind::unused;
        std::string name;
        std::vector<Entry> entries;
        std::vector<CallTarget> targets;  // entries[i]'s, for code_
    };
    // Moving a segment keeps its targets where code_ points at them.
    static_assert(std::is_nothrow_move_constructible_v<Segment>);
    // What resolve and lookup need, in flat tables by segment number; `segments_` holds the
    // rest, which only registration and the faults use.
    struct DataRange {
        std::uint8_t* base = nullptr;
        std::uint32_t end = 0;  // the limit + 1 for a data segment, 0 for any other
    };
    struct CodeRange {
        const CallTarget* targets = nullptr;
        std::uint32_t count = 0;  // 0 for a segment that is not code
    };

    std::uint16_t takeSegment();
    Addr addEntry(std::uint16_t codeSegment, void (*function)(), std::uint32_t signature,
                  std::string name);
    void (*lookup(Addr code, std::uint32_t signature) const)() {
        const std::uint16_t segment = segmentOf(code);
        // Offset 0, which no entry has, wraps to the largest index and fails like any past the
        // end.
        const std::uint32_t index = offsetOf(code) - 1u;
        if (segment < code_.size() && index < code_[segment].count) {
            const CallTarget& target = code_[segment].targets[index];
            if (target.signature == signature) return target.function;
        }
        badCall(code, signature);
    }
    [[noreturn]] void badCall(Addr code, std::uint32_t signature) const;
    [[noreturn]] void badRemap(std::uint16_t segment, std::uint32_t limit) const;
    [[noreturn]] void outOfBounds(Addr address, std::uint32_t length) const;

    std::vector<Segment> segments_;
    std::vector<DataRange> data_;
    std::vector<CodeRange> code_;
    std::vector<std::uint16_t> freeSegments_;
};

template <class Sig>
struct EntrySignature;
template <class R, class... P>
struct EntrySignature<R(P...)> {
    template <class... A>
    static R call(const AddressSpace& space, Addr code, A... arguments) {
        static_assert(sizeof...(A) == sizeof...(P), "wrong number of arguments");
        return space.call<R, P...>(code, static_cast<P>(arguments)...);
    }
};

template <class Sig, class... A>
auto AddressSpace::invoke(Addr code, A... arguments) const {
    return EntrySignature<Sig>::call(*this, code, arguments...);
}

}  // namespace platform

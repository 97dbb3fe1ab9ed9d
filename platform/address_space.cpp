/*
 * Hands out 16-bit segment numbers and keeps three tables indexed by them in step: segments_ holds
 * kinds and names, while data_ and code_ hold the ranges that the header's inline checks read. A
 * number comes from mapData or newCodeSegment before remapData or addEntry can work on it, and
 * release clears its slot in all three tables. badRemap, outOfBounds and badCall run once an
 * inline check has failed and consult segments_ to choose the message.
 */
#include "platform/address_space.hpp"

#include <cinttypes>
#include <utility>

namespace platform {

// Segment 0 is the null segment.
AddressSpace::AddressSpace() : segments_(1), data_(1), code_(1) {}

// Reuses the most recently released number first; release has already reset its slots, so they
// look like newly added ones.
std::uint16_t AddressSpace::takeSegment() {
    if (!freeSegments_.empty()) {
        const std::uint16_t segment = freeSegments_.back();
        freeSegments_.pop_back();
        return segment;
    }
    // At size 0x10000 the numbers 0 to 0xFFFF are all taken, the null segment included, and one
    // more would not fit the 16-bit result.
    if (segments_.size() > 0xFFFF) fault("address space: all 65535 segments are in use");
    segments_.emplace_back();
    data_.emplace_back();
    code_.emplace_back();
    return static_cast<std::uint16_t>(segments_.size() - 1);
}

std::uint16_t AddressSpace::mapData(std::uint8_t* base, std::uint32_t limit, std::string name) {
    // Blocks start at even addresses; a window may later show one from an odd byte on.
    if (reinterpret_cast<std::uintptr_t>(base) & 1) fault("address space: odd segment base");
    const std::uint16_t segment = takeSegment();
    segments_[segment].kind = Kind::data;
    segments_[segment].name = std::move(name);
    // remapData refuses a segment whose end is 0, so this must come before the call.
    data_[segment].end = 1;  // a data segment, until remapped showing nothing
    remapData(segment, base, limit);
    return segment;
}

// Once the segment proves to be data, the limit is the only check in remapData that can have
// failed.
void AddressSpace::badRemap(std::uint16_t segment, std::uint32_t limit) const {
    if (segment >= segments_.size() || segments_[segment].kind != Kind::data) {
        fault("address space: segment %04" PRIx16 " is not a data segment", segment);
    }
    fault("address space: segment limit %" PRIu32 " above 64 KiB", limit);
}

void AddressSpace::release(std::uint16_t segment) {
    if (segment == 0 || segment >= segments_.size() || segments_[segment].kind == Kind::unused) {
        fault("address space: release of unused segment %04" PRIx16, segment);
    }
    segments_[segment] = Segment{};
    data_[segment] = DataRange{};
    code_[segment] = CodeRange{};
    freeSegments_.push_back(segment);
}

// Since end is the limit plus 1, a range may finish exactly at the limit: with limit 0x100, two
// bytes at offset 0xFE give 0x100 < 0x101 and pass, three do not.
bool AddressSpace::isValid(Addr address, std::uint32_t length) const {
    const std::uint16_t segment = segmentOf(address);
    return segment < data_.size() &&
           static_cast<std::uint32_t>(offsetOf(address)) + length < data_[segment].end;
}

std::uint32_t AddressSpace::segmentLimit(std::uint16_t segment) const {
    if (segment >= data_.size() || data_[segment].end == 0) return 0;
    return data_[segment].end - 1;
}

void AddressSpace::outOfBounds(Addr address, std::uint32_t length) const {
    const std::uint16_t segment = segmentOf(address);
    if (segment >= segments_.size() || segments_[segment].kind != Kind::data) {
        fault("%" PRIu32 " bytes at %04" PRIx16 ":%04" PRIx16 ": no data segment there", length,
              segment, offsetOf(address));
    }
    fault(
        "%" PRIu32 " bytes at %04" PRIx16 ":%04" PRIx16 " leave segment '%s' of %" PRIu32 " bytes",
        length, segment, offsetOf(address), segments_[segment].name.c_str(), segmentLimit(segment));
}

std::uint16_t AddressSpace::newCodeSegment(std::string name) {
    const std::uint16_t segment = takeSegment();
    segments_[segment].kind = Kind::code;
    segments_[segment].name = std::move(name);
    return segment;
}

Addr AddressSpace::addEntry(std::uint16_t codeSegment, void (*function)(), std::uint32_t signature,
                            std::string name) {
    if (codeSegment >= segments_.size() || segments_[codeSegment].kind != Kind::code) {
        fault("address space: segment %04" PRIx16 " is not a code segment", codeSegment);
    }
    Segment& code = segments_[codeSegment];
    // The new entry's offset is the count after the push, so 0xFFFF entries is the most a 16-bit
    // offset can name.
    if (code.entries.size() >= 0xFFFF) fault("address space: code segment full");
    code.entries.push_back(Entry{function == nullptr, std::move(name)});
    code.targets.push_back(CallTarget{function, function == nullptr ? kTrapSignature : signature});
    // The push may have moved the targets to new storage, so the pointer and count that lookup
    // uses are refreshed after each one.
    code_[codeSegment] =
        CodeRange{code.targets.data(), static_cast<std::uint32_t>(code.targets.size())};
    // Offset 0 stays unused so that no entry point has the address 0000:0000 of null.
    return makeAddr(codeSegment, static_cast<std::uint16_t>(code.entries.size()));
}

Addr AddressSpace::registerTrap(std::uint16_t codeSegment, std::string name) {
    return addEntry(codeSegment, nullptr, 0, std::move(name));
}

// Offsets count from 1: segment 3's first entry is 0003:0001 and sits at index 0.
void AddressSpace::badCall(Addr code, std::uint32_t signature) const {
    const std::uint16_t segment = segmentOf(code);
    const std::uint16_t index = offsetOf(code);
    if (segment >= segments_.size() || segments_[segment].kind != Kind::code || index == 0 ||
        index > segments_[segment].entries.size()) {
        fault("call to %04" PRIx16 ":%04" PRIx16 ", which is no entry point", segment, index);
    }
    const Entry& entry = segments_[segment].entries[index - 1];
    // A trap's stored signature matches no call, so lookup sends each call to one here; testing
    // this first avoids reporting it as a mismatch.
    if (entry.trap) fault("call to %s, which this host does not provide", entry.name.c_str());
    fault("call to %s with signature %08" PRIx32 ", declared %08" PRIx32, entry.name.c_str(),
          signature, segments_[segment].targets[index - 1].signature);
}

const std::string& AddressSpace::entryName(Addr code) const {
    static const std::string unknown = "(no entry point)";
    const std::uint16_t segment = segmentOf(code);
    const std::uint16_t index = offsetOf(code);
    if (segment >= segments_.size() || segments_[segment].kind != Kind::code || index == 0 ||
        index > segments_[segment].entries.size()) {
        return unknown;
    }
    return segments_[segment].entries[index - 1].name;
}

}  // namespace platform

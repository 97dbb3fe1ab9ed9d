#include "platform/address_space.hpp"

#include <cinttypes>
#include <utility>

namespace platform {

AddressSpace::AddressSpace() : segments_(1) {}  // segment 0 is the null segment

std::uint16_t AddressSpace::takeSegment() {
    if (!freeSegments_.empty()) {
        const std::uint16_t segment = freeSegments_.back();
        freeSegments_.pop_back();
        return segment;
    }
    if (segments_.size() > 0xFFFF) fault("address space: all 65535 segments are in use");
    segments_.emplace_back();
    return static_cast<std::uint16_t>(segments_.size() - 1);
}

std::uint16_t AddressSpace::mapData(std::uint8_t* base, std::uint32_t limit, std::string name) {
    // Blocks start at even addresses; a window may later show one from an odd byte on.
    if (reinterpret_cast<std::uintptr_t>(base) & 1) fault("address space: odd segment base");
    const std::uint16_t segment = takeSegment();
    Segment& entry = segments_[segment];
    entry.kind = Kind::data;
    entry.name = std::move(name);
    remapData(segment, base, limit);
    return segment;
}

void AddressSpace::remapData(std::uint16_t segment, std::uint8_t* base, std::uint32_t limit) {
    if (segment >= segments_.size() || segments_[segment].kind != Kind::data) {
        fault("address space: segment %04" PRIx16 " is not a data segment", segment);
    }
    if (limit > kSegmentLimit)
        fault("address space: segment limit %" PRIu32 " above 64 KiB", limit);
    segments_[segment].base = base;
    segments_[segment].limit = base == nullptr ? 0 : limit;
}

void AddressSpace::release(std::uint16_t segment) {
    if (segment == 0 || segment >= segments_.size() || segments_[segment].kind == Kind::unused) {
        fault("address space: release of unused segment %04" PRIx16, segment);
    }
    segments_[segment] = Segment{};
    freeSegments_.push_back(segment);
}

bool AddressSpace::isValid(Addr address, std::uint32_t length) const {
    const std::uint16_t segment = segmentOf(address);
    if (segment >= segments_.size()) return false;
    const Segment& entry = segments_[segment];
    return entry.kind == Kind::data &&
           static_cast<std::uint32_t>(offsetOf(address)) + length <= entry.limit;
}

std::uint32_t AddressSpace::segmentLimit(std::uint16_t segment) const {
    if (segment >= segments_.size() || segments_[segment].kind != Kind::data) return 0;
    return segments_[segment].limit;
}

void AddressSpace::outOfBounds(Addr address, std::uint32_t length) const {
    const std::uint16_t segment = segmentOf(address);
    if (segment >= segments_.size() || segments_[segment].kind != Kind::data) {
        fault("%" PRIu32 " bytes at %04" PRIx16 ":%04" PRIx16 ": no data segment there", length,
              segment, offsetOf(address));
    }
    const Segment& entry = segments_[segment];
    fault("%" PRIu32 " bytes at %04" PRIx16 ":%04" PRIx16 " leave segment '%s' of %" PRIu32
          " bytes",
          length, segment, offsetOf(address), entry.name.c_str(), entry.limit);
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
    std::vector<Entry>& entries = segments_[codeSegment].entries;
    if (entries.size() >= 0xFFFF) fault("address space: code segment full");
    entries.push_back(Entry{function, signature, function == nullptr, std::move(name)});
    // Offset 0 stays unused so that no entry point has the address 0000:0000 of null.
    return makeAddr(codeSegment, static_cast<std::uint16_t>(entries.size()));
}

Addr AddressSpace::registerTrap(std::uint16_t codeSegment, std::string name) {
    return addEntry(codeSegment, nullptr, 0, std::move(name));
}

void (*AddressSpace::lookup(Addr code, std::uint32_t signature) const)() {
    const std::uint16_t segment = segmentOf(code);
    const std::uint16_t index = offsetOf(code);
    if (segment >= segments_.size() || segments_[segment].kind != Kind::code || index == 0 ||
        index > segments_[segment].entries.size()) {
        fault("call to %04" PRIx16 ":%04" PRIx16 ", which is no entry point", segment, index);
    }
    const Entry& entry = segments_[segment].entries[index - 1];
    if (entry.trap) fault("call to %s, which this host does not provide", entry.name.c_str());
    if (entry.signature != signature) {
        fault("call to %s with signature %08" PRIx32 ", declared %08" PRIx32, entry.name.c_str(),
              signature, entry.signature);
    }
    return entry.function;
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

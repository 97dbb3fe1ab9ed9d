/*
 * Hands out two kinds of memory: blocks named by handles, which count against a budget, and far
 * blocks, which get a segment of their own and are reached by address. A handle has the block
 * number in its upper 16 bits and an offset in the lower. Releasing either kind takes the size as
 * well, and a mismatch is reported as false.
 */
#include "host/runtime/memory_manager.hpp"

#include <algorithm>
#include <cstring>

namespace host {

MemoryManager::MemoryManager(platform::AddressSpace& space, std::uint32_t budget)
    : space_(space), budget_(budget) {}

MemoryManager::~MemoryManager() {
    // The address space must still exist here, so it has to outlive the manager.
    for (FarBlock& block : farBlocks_) space_.release(block.segment);
}

MemHandle MemoryManager::allocate(std::uint16_t size) {
    // used_ stays at or below budget_, so the subtraction cannot wrap.
    if (size > budget_ - used_) return 0;
    // A released entry is taken again before the list grows, so an old handle's number can come to
    // name a new block.
    auto slot =
        std::find_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return !b.held; });
    if (slot == blocks_.end()) {
        // Numbers run from 1 to 0xFFFF, as 0 marks a failed allocation.
        if (blocks_.size() >= 0xFFFF) return 0;
        slot = blocks_.emplace(blocks_.end());
    }
    // One allocation per block, no larger than asked, so that an overrun is seen at once.
    slot->bytes = std::make_unique<std::uint8_t[]>(std::max<std::uint16_t>(size, 1));
    slot->size = size;
    slot->held = true;
    used_ += size;
    peak_ = std::max(peak_, used_);
    // The first entry yields number 1 and so handle 0x00010000.
    const auto number = static_cast<std::uint16_t>(slot - blocks_.begin() + 1);
    return static_cast<MemHandle>(number) << 16;
}

bool MemoryManager::release(MemHandle handle, std::uint16_t size) {
    const std::uint16_t number = platform::handleBlock(handle);
    // The handle must be the one allocate returned; one with an offset added is turned down.
    if (number == 0 || number > blocks_.size() || platform::handleOffset(handle) != 0) return false;
    Block& block = blocks_[number - 1];
    if (!block.held || block.size != size) return false;
    block.bytes.reset();
    block.held = false;
    used_ -= size;
    return true;
}

std::uint16_t MemoryManager::available() const {
    // Capped before the cast, which would otherwise drop the upper bits of a large remainder.
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(budget_ - used_, kMaxBlockBytes));
}

std::uint8_t* MemoryManager::locate(MemHandle handle, std::uint32_t* bytesLeft) const {
    const std::uint16_t number = platform::handleBlock(handle);
    if (number == 0 || number > blocks_.size() || !blocks_[number - 1].held) return nullptr;
    const Block& block = blocks_[number - 1];
    const std::uint16_t offset = platform::handleOffset(handle);
    // An offset equal to the size passes and leaves 0 bytes.
    if (offset > block.size) return nullptr;
    *bytesLeft = block.size - offset;
    return block.bytes.get() + offset;
}

std::size_t MemoryManager::blocksHeld() const {
    return static_cast<std::size_t>(
        std::count_if(blocks_.begin(), blocks_.end(), [](const Block& b) { return b.held; }));
}

HeldMemory MemoryManager::held() const {
    HeldMemory held;
    held.blocks = blocksHeld();
    held.bytes = used_;
    held.farBlocks = farBlocks_.size();
    for (const FarBlock& block : farBlocks_) held.farBytes += block.size;
    return held;
}

// For example "1 block (16 bytes) and 2 far blocks (300 bytes)"; a kind with no blocks is left
// out.
std::string HeldMemory::describe() const {
    auto count = [](std::size_t n, const char* what, std::uint64_t bytes) {
        return std::to_string(n) + " " + what + (n == 1 ? "" : "s") + " (" + std::to_string(bytes) +
               " bytes)";
    };
    if (none()) return "nothing";
    if (farBlocks == 0) return count(blocks, "block", bytes);
    if (blocks == 0) return count(farBlocks, "far block", farBytes);
    return count(blocks, "block", bytes) + " and " + count(farBlocks, "far block", farBytes);
}

Addr MemoryManager::allocateFar(std::uint32_t size) {
    // Far blocks are limited in size one by one and do not draw on the budget.
    if (size == 0 || size > kMaxBlockBytes) return platform::kNullAddr;
    FarBlock block{std::make_unique<std::uint8_t[]>(size), 0, size};
    block.segment = space_.mapData(block.bytes.get(), size, "far block");
    const Addr address = platform::makeAddr(block.segment, 0);
    farBlocks_.push_back(std::move(block));
    return address;
}

bool MemoryManager::releaseFar(Addr address, std::uint32_t size) {
    auto block = std::find_if(farBlocks_.begin(), farBlocks_.end(), [&](const FarBlock& b) {
        return platform::makeAddr(b.segment, 0) == address && b.size == size;
    });
    if (block == farBlocks_.end()) return false;
    // The segment goes first, while the bytes behind it still exist; erase then frees them.
    space_.release(block->segment);
    farBlocks_.erase(block);
    return true;
}

}  // namespace host

// The host's memory manager: blocks reached by MemHandle, each an allocation of its own,
// within a total budget; and far blocks, each a segment of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "interface/host_interface.hpp"
#include "platform/address.hpp"
#include "platform/address_space.hpp"

namespace host {

using platform::Addr;
using platform::MemHandle;

constexpr std::uint32_t kDefaultMemoryBudget = 16u << 20;  // bytes allocMem may hand out in all
using hostif::kMaxBlockBytes;

// What is held at a moment: blocks from allocate() and far blocks, with their bytes.
struct HeldMemory {
    std::size_t blocks = 0;
    std::uint64_t bytes = 0;
    std::size_t farBlocks = 0;
    std::uint64_t farBytes = 0;

    bool none() const { return blocks == 0 && farBlocks == 0; }
    // "2 blocks (4320 bytes) and 1 far block (900 bytes)"; "nothing" when none.
    std::string describe() const;
};

class MemoryManager {
  public:
    MemoryManager(platform::AddressSpace& space, std::uint32_t budget);
    ~MemoryManager();
    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // A block of `size` bytes, zero-filled; a handle with high word 0 when the budget or the
    // block table is exhausted.
    MemHandle allocate(std::uint16_t size);
    // Releases the block of `handle` (offset 0, the size it was taken with); false when the
    // handle or size does not name a held block.
    bool release(MemHandle handle, std::uint16_t size);
    // Bytes allocate() can still supply in one block, at most 0xFFFF.
    std::uint16_t available() const;

    // The memory from the handle's byte on, and how many bytes remain in its block; nullptr
    // when the handle names no held block or its offset lies past the block's end.
    std::uint8_t* locate(MemHandle handle, std::uint32_t* bytesLeft) const;

    // Far memory: a block of its own segment; null when size is 0 or above 64 KiB.
    Addr allocateFar(std::uint32_t size);
    bool releaseFar(Addr block, std::uint32_t size);

    std::uint32_t budget() const { return budget_; }
    std::uint32_t used() const { return used_; }
    std::uint32_t peakUsed() const { return peak_; }
    std::size_t blocksHeld() const;
    std::size_t farBlocksHeld() const { return farBlocks_.size(); }
    // Everything held now; a job that ends holding anything has leaked it.
    HeldMemory held() const;

  private:
    struct Block {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::uint16_t size = 0;
        bool held = false;
    };
    struct FarBlock {
        std::unique_ptr<std::uint8_t[]> bytes;
        std::uint16_t segment;
        std::uint32_t size;
    };

    platform::AddressSpace& space_;
    std::uint32_t budget_;
    std::uint32_t used_ = 0;
    std::uint32_t peak_ = 0;
    std::vector<Block> blocks_;  // index = block number - 1
    std::vector<FarBlock> farBlocks_;
};

}  // namespace host

// The interface between host and module: table layouts, slot numbers, entry-point
// signatures and the byte layouts of the host records the module reads.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/address.hpp"

namespace hostif {

using platform::Addr;
using platform::MemHandle;
using u16 = std::uint16_t;
using u32 = std::uint32_t;

// Every slot of the two tables is a four-byte address.
constexpr std::size_t kSlotBytes = 4;

// HostServices: 56 code addresses.
constexpr std::size_t kHostServicesSlots = 56;
constexpr std::size_t kHostServicesBytes = kHostServicesSlots * kSlotBytes;
namespace service {
constexpr std::size_t allocMem = 1;
constexpr std::size_t freeMem = 2;
constexpr std::size_t allocFar = 3;
constexpr std::size_t freeFar = 4;
constexpr std::size_t mapWindow = 5;
constexpr std::size_t windowPointer = 6;
constexpr std::size_t output = 29;
constexpr std::size_t memAvailable = 45;
}  // namespace service

// DriverTable: 23 slots, code addresses or data addresses.
constexpr std::size_t kDriverTableSlots = 23;
constexpr std::size_t kDriverTableBytes = kDriverTableSlots * kSlotBytes;

// The host's mapping windows, which mapWindow and windowPointer number 0 to kWindows - 1.
constexpr u16 kWindows = 4;
namespace slot {
constexpr std::size_t measureText = 0;
constexpr std::size_t flushLine = 1;
constexpr std::size_t moveRight = 2;
constexpr std::size_t sendBytes = 3;
constexpr std::size_t queryConfig = 4;
constexpr std::size_t openDevice = 5;
constexpr std::size_t fontState = 6;
constexpr std::size_t printerData = 7;
constexpr std::size_t currentFont = 9;
constexpr std::size_t printOptions = 10;
constexpr std::size_t printStrip = 11;
constexpr std::size_t allocBands = 12;
constexpr std::size_t clearBands = 13;
constexpr std::size_t closeDevice = 14;
constexpr std::size_t beginGraphics = 15;
constexpr std::size_t rowBytes = 16;
constexpr std::size_t pinCount = 17;
constexpr std::size_t stripIndex = 18;
constexpr std::size_t endStripEarly = 20;
}  // namespace slot

// The thirteen slots driverInit installs.
constexpr std::size_t kInstalledSlots[] = {
    slot::measureText, slot::flushLine,  slot::moveRight,     slot::openDevice,    slot::printStrip,
    slot::allocBands,  slot::clearBands, slot::closeDevice,   slot::beginGraphics, slot::rowBytes,
    slot::pinCount,    slot::stripIndex, slot::endStripEarly,
};
// The installed slots that hold the address of a module variable rather than an operation.
constexpr bool isVariableSlot(std::size_t index) {
    return index == slot::rowBytes || index == slot::pinCount || index == slot::stripIndex;
}

// Signatures of host services (arguments in declared order).
using AllocMemFn = MemHandle(u16 flags, u16 size, u16 tag);
using FreeMemFn = void(MemHandle handle, u16 size);
using AllocFarFn = Addr(u32 size);
using FreeFarFn = u16(Addr block, u32 size);
using MapWindowFn = void(MemHandle handle, u16 window);
using WindowPointerFn = Addr(u16 window);
using OutputFn = u16(u32 data, u16 length, u16 isHandle);
using MemAvailableFn = u16(u16 unused);
using SendBytesFn = u16(Addr bytes, u16 length);
using QueryConfigFn = u16(MemHandle context, Addr requestTable);

// Signatures of module operations.
using DriverInitFn = u16(Addr services, Addr driverTable);
using MeasureTextFn = u16(Addr run, u16 length);
using FlushLineFn = u16(u16 unused);
using MoveRightFn = u16(u16 distance);
using OpenDeviceFn = u16(u16 variant, MemHandle deviceRecord);
using PrintStripFn = u16();
using AllocBandsFn = u16(u16 totalPasses, MemHandle deviceRecord);
using ClearBandsFn = void();
using CloseDeviceFn = void();
using BeginGraphicsFn = u16(u16 trailerByte);
using EndStripEarlyFn = void();

// DeviceRecord drawing operations.
using DrawHSpanFn = void(u16 x, u16 y, u16 length, u16 colour);
using DrawRectFn = void(u16 x, u16 y, u16 width, u16 height, u16 colour);
using DrawLineFn = void(u16 x0, u16 y0, u16 x1, u16 y1, u16 colour);
using DrawVLineFn = void(u16 x, u16 y, u16 length, u16 colour);
using DrawPatternFn = void(u16 x, u16 y, u16 width, u16 height, Addr pattern, u16 colour);
using DrawReservedFn = void(u16, u16, u16, u16, u16, u16);

// Colour values of the drawing operations: bit i selects plane i. The colour codes the
// module writes into a colour pass header (4, 1, 2, 0) make the planes these inks.
namespace colour {
constexpr u16 yellow = 1u << 0;
constexpr u16 magenta = 1u << 1;
constexpr u16 cyan = 1u << 2;
constexpr u16 black = 1u << 3;
constexpr u16 mono = 1u << 0;     // the one plane of a monochrome printer
constexpr unsigned kValues = 16;  // colour values of four planes, 0 (erase) to 15
}  // namespace colour

constexpr u16 kAllocFlags = 0x28;
// The most bytes one block from allocMem or allocFar holds: a block lies in one segment, and
// allocMem's size is a u16.
constexpr u32 kMaxBlockBytes = 0xFFFF;

// ConfigRequest: u16 key, u16 kind, four-byte destination.
constexpr std::size_t kConfigRequestBytes = 8;
constexpr u16 kConfigEndKey = 0xFFFF;
constexpr u16 kConfigKind = 2;

// Colour planes a printer may have.
constexpr std::size_t kMaxPlanes = 4;

// Configuration keys the module asks for. These are the same in both key sets:
namespace configKey {
constexpr u16 planeCount = 0x113;        // u16, the low byte read: colour planes, 1 to kMaxPlanes
constexpr u16 columnBufferSize = 0x105;  // u16: bytes of the column buffer
constexpr u16 pinCount = 0x107;          // u16: raster rows per print-head pass
constexpr u16 advanceCommand = 0x108;    // counted command string
constexpr u16 record109 = 0x109;         // to DeviceRecord +0xD0
constexpr u16 record10B = 0x10B;         // to DeviceRecord +0xE0
constexpr u16 record10D = 0x10D;         // to DeviceRecord +0xF0
constexpr u16 record120 = 0x120;         // to DeviceRecord +0x100

// The keys that differ between the two sets: the first serves variant 0, the second any
// other variant.
struct KeySet {
    u16 fontDataSize;    // u32: bytes of the font data block
    u16 fontBlockSizes;  // u16 sizes of font sub-blocks 0 to 12 (kFontBlockSizesBytes of room)
    u16 passHeader;      // counted command string
    u16 setupCommand;    // counted command string
    u16 fontBlocks;      // font sub-block k (0 to 11) is key fontBlocks + k
    u16 fontBlock12;
    u16 fontBlock13;
    u16 record100;  // to DeviceRecord +0x04 (device::fontKeyValue)
    u16 record125;  // to DeviceRecord +0x106
};
constexpr KeySet kKeySets[2] = {
    {0x124, 0x123, 0x102, 0x104, 0x140, 0x122, 0x121, 0x100, 0x125},
    {0x134, 0x133, 0x103, 0x106, 0x150, 0x132, 0x131, 0x101, 0x135},
};
}  // namespace configKey

// The room the module gives the font sub-block sizes: fourteen words, of which it reads the
// first thirteen.
constexpr std::size_t kFontBlockSizesBytes = 28;
// The font data block's sub-blocks: 0 to 11 fill the DeviceRecord's font entries, then 12 and
// 13.
constexpr std::size_t kFontSubBlocks = 14;
constexpr std::size_t kFontEntries = 12;

// A counted command string: a length byte (0 to kMaxCommandBytes), then the command bytes.
constexpr std::size_t kMaxCommandBytes = 9;
constexpr std::size_t kCountedCommandBytes = 1 + kMaxCommandBytes;
// In colour printing the module writes each plane's colour code into this byte of the counted
// pass header, its fourth command byte; the header's column count must come after it.
constexpr std::size_t kColourBytePosition = 4;

// openDevice's results.
namespace openResult {
constexpr u16 done = 0;
constexpr u16 noMemory = 2;      // the font data block could not be allocated
constexpr u16 refused = 0xFFFF;  // a configuration query failed
}  // namespace openResult

// DeviceRecord byte offsets.
namespace device {
constexpr std::size_t stripHeight = 0x02;
constexpr std::size_t fontKeyValue = 0x04;  // key 0x100 / 0x101, 12 bytes
constexpr std::size_t fontEntries = 0x10;   // 12 entries of 16 bytes
constexpr std::size_t fontKeyValueBytes = fontEntries - fontKeyValue;
constexpr std::size_t fontEntryBytes = 16;
constexpr std::size_t key109 = 0xD0;
constexpr std::size_t key10B = 0xE0;
constexpr std::size_t keyFieldBytes = key10B - key109;  // the room of keys 0x109, 0x10B, 0x10D
constexpr std::size_t key10D = 0xF0;
constexpr std::size_t key120 = 0x100;
constexpr std::size_t subBlock12 = 0x102;
constexpr std::size_t key125 = 0x106;
constexpr std::size_t subBlock13 = 0x108;
constexpr std::size_t drawHSpan = 0x10C;
constexpr std::size_t drawRect = 0x110;
constexpr std::size_t drawLine = 0x114;
constexpr std::size_t drawVLine = 0x118;
constexpr std::size_t drawPattern = 0x11C;
constexpr std::size_t drawReserved = 0x120;
constexpr std::size_t minimumBytes = 0x124;
}  // namespace device

// FontEntry field offsets inside its 16 bytes.
namespace fontEntry {
constexpr std::size_t word0 = 0;
constexpr std::size_t word1 = 2;
constexpr std::size_t body = 8;
}  // namespace fontEntry

// A proportional width table in the printer data block, from its table position T: the width
// of printable byte c at index c - 0x20, of national set s's k-th character at nationalBase +
// nationalSetEntries * s + k, and of graphic character c at graphicBase + c.
namespace widthTable {
constexpr std::uint32_t nationalBase = 0x53;
constexpr std::uint32_t nationalSetEntries = 12;
constexpr std::uint32_t graphicBase = 0x6E;
// The widths a table holds: indexes 0 to graphicBase + 0xFF.
constexpr std::uint32_t entries = graphicBase + 0x100;
}  // namespace widthTable

// FontState: pitch flag at 0x00, font f's word at 0x32 + 2f.
namespace fontState {
constexpr std::size_t pitchFlag = 0x00;
constexpr std::size_t fontWords = 0x32;
constexpr std::size_t bytes = fontWords + 2 * 256;
}  // namespace fontState

// PrintOptions: colour printing flag at 0x0C.
namespace printOptions {
constexpr std::size_t colour = 0x0C;
constexpr std::size_t bytes = 0x10;
}  // namespace printOptions

// PatternDesc: the host's description of a tiling bitmap.
namespace patternDesc {
constexpr std::size_t height = 0x00;
constexpr std::size_t width = 0x02;
constexpr std::size_t bits = 0x08;
constexpr std::size_t startRow = 0x0C;
constexpr std::size_t startBit = 0x0E;
constexpr std::size_t bytes = 0x10;
}  // namespace patternDesc

}  // namespace hostif

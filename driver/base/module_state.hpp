// The module's state: every module variable is a field of this one global record, which is
// also the module's data segment, so that the host reaches fields such as rowBytes or the
// request tables' destinations by four-byte address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "interface/host_interface.hpp"
#include "platform/address.hpp"

namespace driver {

using platform::Addr;
using platform::MemHandle;

// One length byte (0 to 9) followed by up to nine command bytes.
struct CountedCommand {
    std::uint8_t bytes[hostif::kCountedCommandBytes];
    std::uint8_t length() const { return bytes[0]; }
};
static_assert(sizeof(CountedCommand) == hostif::kCountedCommandBytes);

struct ConfigRequest {
    std::uint16_t key;
    std::uint16_t kind;
    Addr destination;
};
static_assert(sizeof(ConfigRequest) == hostif::kConfigRequestBytes);

constexpr std::size_t kRequestsA = 9;
constexpr std::size_t kRequestsB = 21;
using hostif::kFontEntries;
using hostif::kFontSubBlocks;
using hostif::kMaxPlanes;

// Bytes of the destination-aligned image of one pattern row: a fill row of up to 65,535 dots
// starting anywhere inside its first byte touches at most 8,193 bytes.
constexpr std::size_t kRowImageBytes = 8200;

// What the row images a pattern fill left behind were laid out for. A fill asking for the same
// pattern rows laid out the same way could merge them again.
struct PatternImages {
    const std::uint8_t* rows;  // the pattern's row 0; null when no images are kept
    std::uint16_t width;
    std::uint16_t height;
    std::uint16_t startBit;
    std::uint16_t firstRow;
    std::uint16_t fillWidth;
    std::uint16_t fillRows;
    std::uint8_t destStartBit;
    std::uint16_t rowBytes;

    bool operator==(const PatternImages&) const = default;
};

// Working fields of the pattern fill, set up afresh by every fill but for the row images and
// their record, which the planes of one drawPattern share. Positions are pointers into the
// pattern rows and the plane buffer that the fill resolved once; counts are wide enough for
// fills and patterns up to 65,535 dots wide.
struct PatternFillFields {
    const std::uint8_t* patternBase;
    std::uint16_t patternWidth;
    std::uint16_t patternHeight;
    std::uint16_t patternStride;
    std::uint8_t padBits;
    std::uint16_t startBit;
    std::uint16_t patternRow;
    const std::uint8_t* rowStart;
    const std::uint8_t* rowLastByte;
    const std::uint8_t* sourcePtr;
    std::uint8_t sourceBit;
    std::int32_t bitsLeftInRow;
    std::uint8_t bitCount;
    std::uint8_t* destPtr;
    std::uint8_t destBit;
    std::uint8_t destStartBit;
    std::uint8_t* destRowStart;
    std::int32_t bitsLeft;
    std::uint16_t fillWidth;
    std::uint16_t rowsLeft;
    std::int16_t fillInk;
    // A pattern row narrower than 8 dots, repeated to at least 8 dots for the fetch.
    std::uint8_t narrowRow[2];
    // The pattern rows laid out as the destination bytes of fill rows.
    std::uint8_t rowImage[kRowImageBytes];
    // Which images rowImage holds, and the plane bytes that the fills since they were laid out
    // have written, [writtenFirst, writtenEnd) for each: a fill whose pattern lies there must
    // read it afresh.
    PatternImages images;
    std::uint8_t writtenRanges;
    std::uintptr_t writtenFirst[kMaxPlanes];
    std::uintptr_t writtenEnd[kMaxPlanes];
    // Set while drawPattern draws its planes after the first, when nothing but the fills of the
    // planes before has run since the images were laid out: then they may serve again.
    bool shareImages;
};

struct ModuleState {
    std::uint8_t services[hostif::kHostServicesBytes];
    std::uint8_t defaultTable[hostif::kDriverTableBytes];

    std::uint16_t rowBytes;    // written by the host through DriverTable slot 16
    std::uint16_t pinCount;    // read by the host through slot 17
    std::uint16_t stripIndex;  // written by the host through slot 18

    std::uint8_t flushCommand[3];
    std::uint8_t moveCommand[4];
    std::uint16_t nationalChars[12];

    ConfigRequest requestTableA[kRequestsA];
    ConfigRequest requestTableB[kRequestsB];
    std::uint16_t keyListA0[kRequestsA];
    std::uint16_t keyListA1[kRequestsA];
    std::uint16_t keyListB0[kRequestsB];
    std::uint16_t keyListB1[kRequestsB];

    std::uint8_t planeCount[2];  // the low byte is the number of colour planes
    std::uint16_t columnBufferSize;
    std::uint32_t fontDataSize;
    std::uint16_t fontBlockSizes[kFontSubBlocks];
    CountedCommand passHeader;
    CountedCommand setupCommand;
    CountedCommand advanceCommand;
    std::uint16_t countFieldPos;
    Addr fontDataBlock;

    std::uint16_t passBytes;
    std::uint16_t passesPerStrip;
    std::uint16_t rowsPerStrip;
    MemHandle planeBuffer[kMaxPlanes];
    MemHandle columnBuffer;
    MemHandle drawTarget;

    PatternFillFields fill;

    std::uint8_t outputState;
    std::uint8_t planeIndex;
    MemHandle passCursor[kMaxPlanes];
    std::uint16_t passesLeftOnPage;
    std::uint16_t passesLeftInStrip;
    std::uint16_t sendLength;
    CountedCommand trailerCommand;
    std::uint8_t colourCodes[4];
};
static_assert(sizeof(ModuleState) < 0x10000, "the module's data fits one segment");

// The state as the host loads the module, before relocation fills in data addresses.
ModuleState moduleStateAtLoad();

// The one module state; its address is the module's data segment.
extern ModuleState gState;

}  // namespace driver

// Counts what a stream makes the printer do, page by page, for StreamStats: the commands'
// handlers tell it of every character, bit-image band, carriage return and paper move.
#pragma once

#include <cstddef>
#include <cstdint>

#include "preview/printer_state.hpp"
#include "preview/stream_stats.hpp"
#include "preview/units.hpp"

namespace preview {

class StatsTally {
  public:
    // Counts nothing when `stats` is null.
    StatsTally(StreamStats* stats, const PrinterSpeeds& speeds) : stats_(stats), speeds_(speeds) {}

    // A character of `advance` printed at (x, y) in the state's pitch, quality and direction.
    void character(const PrinterState& state, Units x, Units y, Units advance);
    // `columns` bit-image columns of `dpi` a column an inch from x0 to x1 at y, in the
    // state's direction.
    void columns(const PrinterState& state, Units x0, Units x1, Units y, std::uint32_t dpi,
                 std::uint64_t columns);
    // CR: what is printed after it is another pass, even on the same line.
    void carriageReturn();
    void feed(Units distance);
    // The page ends with the byte before `endByte`.
    void endPage(std::size_t endByte);

  private:
    void ink(const PrinterState& state, Units x0, Units x1, Units y);
    void closePass();

    StreamStats* stats_;
    const PrinterSpeeds& speeds_;
    PageStats page_;
    std::size_t pageStart_ = 0;
    bool passOpen_ = false;
    bool returned_ = false;
    Units passY_ = 0;
    Units passLeft_ = 0;
    Units passRight_ = 0;
    Units passPrinted_ = 0;  // of the pass's width, what characters and columns take
    bool passUnidirectional_ = false;
    Units head_ = 0;  // where the head stopped after the last pass
};

}  // namespace preview

// A page of pixels, drawn strip by strip through the module's DeviceRecord operations. Rows
// of 4-bit colour values (bit 0 yellow, 1 magenta, 2 cyan, 3 black; colour_separation.hpp
// makes them from pictures) come from a ColourRows source exactly when a strip needs them,
// so a page is never held whole. The print job, the CUPS filter and the printer application
// each bring their own source:
//
//     host::RasterCanvas canvas(host, profile);              // once per job
//     host::RasterPage page(canvas, rows, width, height);    // per page
//     outcome = pageJob.print(page);
//     if (page.failed()) ...the source's fault ends the job...
//
// Each strip is drawn as one pattern fill for each colour value present in it: the strip's
// dots of that colour are the pattern, placed over the area they occupy. A fill is opaque
// under its pattern's 1 bits only, and the strip starts clear, so every dot gets exactly its
// own colour in every plane, whatever the order of the fills. The profile's PlaneMap says
// which planes a pixel prints on (in a two-pass mode, alternate columns on two planes).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "host/job/page_job.hpp"
#include "host/raster/plane_map.hpp"
#include "host/runtime/host.hpp"

namespace host {

// Where a raster page's pixels come from, the page's top row first.
class ColourRows {
  public:
    virtual ~ColourRows() = default;
    // Fills `colours` (one byte a pixel, the page's width) with the next row. False on a
    // fault of the source, which then knows what went wrong: the page draws nothing more.
    virtual bool next(std::span<std::uint8_t> colours) = 0;
    // A source of one colour whose rows come packed already (a 1-bit raster) may hand them
    // over so on a monochrome page, saving the page the packing: eight dots a byte, the most
    // significant bit leftmost, a set bit a dot, bits past the page's width clear. Such a
    // source says so with packed(); nextPacked() then replaces next().
    virtual bool packed() const { return false; }
    virtual bool nextPacked(std::span<std::uint8_t> bits) {
        (void)bits;
        return false;
    }
};

// The host memory the fills draw from, made once per job and shared by its pages: one
// pattern of the strip's size per colour value, and its descriptor; and the mapping of the
// job's profile from pixels to planes.
class RasterCanvas {
  public:
    RasterCanvas(Host& host, const Profile& profile) : host_(host), planes_(profile) {}
    Host& host() { return host_; }
    const PlaneMap& planes() const { return planes_; }

    struct Pattern {
        Addr descriptor = 0;
        Addr bits = 0;
        std::uint16_t bytes = 0;  // room at bits
    };
    // Colour value `colour`'s pattern with room for at least `bytes` (at most 65,535).
    Pattern& pattern(std::uint8_t colour, std::uint16_t bytes);

  private:
    Host& host_;
    PlaneMap planes_;
    std::array<Pattern, 16> patterns_{};
};

class RasterPage : public PageSource {
  public:
    // A page of `width` dots (at most the profile's width) and `height` rows taken from
    // `rows`; the page job rounds the height up to whole passes, which stay blank.
    RasterPage(RasterCanvas& canvas, ColourRows& rows, std::uint16_t width, std::uint32_t height);

    std::uint16_t widthDots() const override { return width_; }
    std::uint32_t heightRows() const override { return height_; }
    void drawStrip(DeviceOps& ops, std::uint16_t top, std::uint16_t rows) override;

    // The source failed; the rest of the page was left blank.
    bool failed() const { return failed_; }
    // Rows taken from the source so far.
    std::uint32_t rowsTaken() const { return rowsTaken_; }

  private:
    // Where colour value c lies in the strip being built, in rows and bytes.
    struct Extent {
        std::uint32_t firstRow, lastRow, firstByte, lastByte;
        bool used;
    };
    void addRow(std::uint32_t stripRow);
    // False when the source fails.
    bool addMonoRow(std::uint32_t stripRow, bool sourcePacks);
    void packRow(std::uint8_t* out) const;
    bool dotBytes(const std::uint8_t* bits, std::uint32_t* first, std::uint32_t* last) const;
    void widen(std::uint8_t colour, std::uint32_t stripRow, std::uint32_t first,
               std::uint32_t last);

    RasterCanvas& canvas_;
    ColourRows& rows_;
    std::uint16_t width_;
    std::uint32_t height_;
    std::uint16_t rowBytes_;
    std::vector<std::uint8_t> row_;
    std::vector<std::uint8_t> packedRow_;   // a two-pass row, packed before it is split
    std::array<std::uint8_t*, 16> bits_{};  // each colour value's pattern for this strip
    std::array<Extent, 16> extents_{};
    std::uint32_t rowsTaken_ = 0;
    bool failed_ = false;
};

}  // namespace host

// Bit images: ESC * m and its aliases ESC K, L, Y, Z (reassigned by ESC ?), and ESC ^, the
// 9-pin printers' nine-dot graphics. Each column is a few bytes, the top pin in bit 7 of
// the first; columns lie 1/density inch apart, and the head moves past them.
#include <algorithm>
#include <array>
#include <bit>
#include <vector>

#include "preview/printer.hpp"

namespace preview {

namespace {

struct BitImageMode {
    int mode;
    std::uint32_t dpi;      // columns an inch
    int bytesPerColumn;     // 1: 8 dots, 3: 24 dots, 6: 48 dots
    bool nineAcrossInch72;  // 8 dots 1/72 inch apart on every printer (modes 5 and 7)
};

constexpr BitImageMode kModes[] = {
    {0, 60, 1, false},   {1, 120, 1, false},  {2, 120, 1, false},  {3, 240, 1, false},
    {4, 80, 1, false},   {5, 72, 1, true},    {6, 90, 1, false},   {7, 144, 1, true},
    {32, 60, 3, false},  {33, 120, 3, false}, {38, 90, 3, false},  {39, 180, 3, false},
    {40, 360, 3, false}, {71, 180, 6, false}, {72, 360, 6, false}, {73, 360, 6, false},
};

const BitImageMode* findMode(int mode) {
    for (const BitImageMode& entry : kModes) {
        if (entry.mode == mode) return &entry;
    }
    return nullptr;
}

// The distance between the dots of a column: 8-dot graphics print every third row of
// 1/216 inch on 9-pin printers (1/72) and every third of 1/180 on 24-pin ones (1/60).
Units dotPitch(const Printer& printer, const BitImageMode& mode) {
    if (mode.bytesPerColumn == 3) return inchOver(180);
    if (mode.bytesPerColumn == 6) return inchOver(360);
    if (mode.nineAcrossInch72 || printer.family == Family::NinePin) return inchOver(72);
    return inchOver(60);
}

struct ColumnLayout {
    int bytesPerColumn;
    int dots;          // dots a column: 8, 9, 24 or 48
    Units columnStep;  // across the line
    Units dotStep;     // down the column
};

// Columns that all land on the picture: each row of each plane is found once, and only the
// set bits are visited.
void drawInside(Printer& printer, std::span<const std::uint8_t> data, const ColumnLayout& layout,
                const std::vector<std::int64_t>& rows, int lowest) {
    std::array<std::vector<std::uint8_t*>, kPlanes> planeRows;
    int planes = 0;
    for (int plane = 0; plane < kPlanes; ++plane) {
        if ((printer.state.colour & (1u << plane)) == 0) continue;
        for (int dot = 0; dot <= lowest; ++dot) {
            planeRows[planes].push_back(
                printer.pages.canvas().row(plane, static_cast<std::uint32_t>(rows[dot])));
        }
        ++planes;
    }
    const Units x0 = printer.state.x;
    const std::size_t columns = data.size() / layout.bytesPerColumn;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::int64_t column =
            printer.columnOf(x0 + static_cast<Units>(c) * layout.columnStep);
        const std::size_t byte = static_cast<std::size_t>(column >> 3);
        const auto mask = static_cast<std::uint8_t>(0x80 >> (column & 7));
        const std::uint8_t* bytes = data.data() + c * layout.bytesPerColumn;
        for (int k = 0; k < layout.bytesPerColumn; ++k) {
            for (std::uint8_t bits = bytes[k]; bits != 0;) {
                const int bit = std::countl_zero(bits);
                bits = static_cast<std::uint8_t>(bits & ~(0x80 >> bit));
                const int dot = 8 * k + bit;
                if (dot > lowest) break;
                for (int p = 0; p < planes; ++p) planeRows[p][dot][byte] |= mask;
            }
        }
    }
}

// Columns partly off the picture: every dot is checked.
void drawClipped(Printer& printer, std::span<const std::uint8_t> data, const ColumnLayout& layout,
                 const std::vector<std::int64_t>& rows, std::size_t offset) {
    const Units x0 = printer.state.x;
    const std::size_t columns = data.size() / layout.bytesPerColumn;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::int64_t column =
            printer.columnOf(x0 + static_cast<Units>(c) * layout.columnStep);
        const std::uint8_t* bytes = data.data() + c * layout.bytesPerColumn;
        for (int dot = 0; dot < layout.dots; ++dot) {
            if ((bytes[dot >> 3] & (0x80 >> (dot & 7))) == 0) continue;
            if (printer.keepsDot(column, rows[dot], offset)) printer.setDot(column, rows[dot]);
        }
    }
}

// Draws the whole columns `data` holds at the head and moves the head past all `columns`.
bool drawColumns(Printer& printer, std::span<const std::uint8_t> data, std::uint32_t columns,
                 const ColumnLayout& layout, std::size_t offset) {
    const Units x0 = printer.state.x;
    const Units y0 = printer.pages.y();
    const std::size_t whole = data.size() / layout.bytesPerColumn;
    std::size_t last = whole;  // one past the last column with a dot
    while (last > 0) {
        const auto column = data.subspan((last - 1) * layout.bytesPerColumn, layout.bytesPerColumn);
        if (std::any_of(column.begin(), column.end(), [](std::uint8_t b) { return b != 0; })) {
            break;
        }
        --last;
    }
    if (last > 0) {
        std::vector<std::int64_t> rows(layout.dots);
        for (int dot = 0; dot < layout.dots; ++dot) {
            rows[dot] = printer.pages.rowOf(y0 + dot * layout.dotStep);
        }
        // The lowest dot any column prints: the page grows only as far as its dots go.
        std::vector<std::uint8_t> any(layout.bytesPerColumn, 0);
        for (std::size_t c = 0; c < last; ++c) {
            for (int k = 0; k < layout.bytesPerColumn; ++k)
                any[k] |= data[c * layout.bytesPerColumn + k];
        }
        int lowest = layout.dots - 1;
        while (lowest > 0 && (any[lowest >> 3] & (0x80 >> (lowest & 7))) == 0) --lowest;
        const std::int64_t lastPixel =
            printer.columnOf(x0 + static_cast<Units>(last - 1) * layout.columnStep);
        if (!printer.reach(lastPixel, rows[lowest], offset)) return false;
        if (rows[0] >= 0 && lastPixel < kMaxPictureWidth) {
            drawInside(printer, data.first(last * layout.bytesPerColumn), layout, rows, lowest);
        } else {
            drawClipped(printer, data.first(last * layout.bytesPerColumn), layout, rows, offset);
        }
    }
    const Units x1 = x0 + static_cast<Units>(columns) * layout.columnStep;
    printer.pages.tally().columns(printer.state, x0, x1, y0,
                                  std::uint32_t(kUnitsPerInch / layout.columnStep), columns);
    printer.moveHeadTo(x1);
    return true;
}

// Reads `columns` columns of `layout` and draws them; a stream that ends inside the data
// still shows its whole columns.
bool readAndDraw(Printer& printer, ByteReader& in, std::uint32_t columns,
                 const ColumnLayout& layout, std::size_t offset, const std::string& name) {
    const std::size_t bytes = std::size_t{columns} * layout.bytesPerColumn;
    const auto data = in.takeUpTo(bytes);
    const std::uint32_t drawn =
        data.size() == bytes ? columns
                             : static_cast<std::uint32_t>(data.size() / layout.bytesPerColumn);
    if (!drawColumns(printer, data, drawn, layout, offset)) return false;
    if (data.size() < bytes) {
        printer.diagnostics.endedInside(offset, name);
        return false;
    }
    return true;
}

bool drawMode(Printer& printer, ByteReader& in, std::size_t offset, int modeNumber,
              std::uint32_t columns, const std::string& name) {
    const BitImageMode* mode = findMode(modeNumber);
    if (mode == nullptr) {
        // The data's length follows from the mode's range; its dots are not drawn.
        const int bytesPerColumn = modeNumber < 32 ? 1 : modeNumber < 64 ? 3 : 6;
        printer.diagnostics.warnOnce("mode " + std::to_string(modeNumber), offset,
                                     name + " with density " + std::to_string(modeNumber) +
                                         ", which no printer has; its columns are skipped");
        if (in.take(std::size_t{columns} * bytesPerColumn)) return true;
        printer.diagnostics.endedInside(offset, name);
        return false;
    }
    const ColumnLayout layout{mode->bytesPerColumn, mode->bytesPerColumn * 8, inchOver(mode->dpi),
                              dotPitch(printer, *mode)};
    return readAndDraw(printer, in, columns, layout, offset, name);
}

bool selectBitImage(Printer& printer, ByteReader& in, std::size_t offset) {
    auto p = printer.parameters(in, 3, offset, "ESC *");
    if (!p) return false;
    return drawMode(printer, in, offset, (*p)[0], wordAt(*p, 1), "ESC *");
}

// ESC K, L, Y and Z print in modes 0, 1, 2 and 3 unless ESC ? chose others.
template <int kAlias, char kLetter>
bool aliasBitImage(Printer& printer, ByteReader& in, std::size_t offset) {
    const std::string name = std::string("ESC ") + kLetter;
    auto p = printer.parameters(in, 2, offset, name);
    if (!p) return false;
    return drawMode(printer, in, offset, printer.state.bitImageModes[kAlias], wordAt(*p, 0), name);
}

// ESC ? n m: ESC n (one of K, L, Y, Z) prints in mode m from now on.
bool reassignBitImage(Printer& printer, ByteReader& in, std::size_t offset) {
    auto p = printer.parameters(in, 2, offset, "ESC ?");
    if (!p) return false;
    constexpr char kAliases[] = {'K', 'L', 'Y', 'Z'};
    for (int i = 0; i < 4; ++i) {
        if ((*p)[0] == kAliases[i]) printer.state.bitImageModes[i] = (*p)[1];
    }
    return true;
}

// ESC ^ m nL nH: nine dots a column in two bytes, the ninth in bit 7 of the second; m 0 is
// 60 columns an inch, 1 is 120.
bool nineDotImage(Printer& printer, ByteReader& in, std::size_t offset) {
    auto p = printer.parameters(in, 3, offset, "ESC ^");
    if (!p) return false;
    const Units step = (*p)[0] == 0 ? inchOver(60) : inchOver(120);
    const ColumnLayout layout{2, 9, step, inchOver(72)};
    return readAndDraw(printer, in, wordAt(*p, 1), layout, offset, "ESC ^");
}

}  // namespace

void addBitImageCommands(EscapeTable& table) {
    table['*'] = selectBitImage;
    table['K'] = aliasBitImage<0, 'K'>;
    table['L'] = aliasBitImage<1, 'L'>;
    table['Y'] = aliasBitImage<2, 'Y'>;
    table['Z'] = aliasBitImage<3, 'Z'>;
    table['?'] = reassignBitImage;
    table['^'] = nineDotImage;
}

}  // namespace preview

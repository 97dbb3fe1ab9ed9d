/*
 * Draws characters as one-bit glyphs with FreeType and measures the fonts for layout. glyph,
 * serifWidth, monoAdvance and ascent all get their font from face, which opens each style on first
 * use. Results are remembered, failures included, so a missing font or character is looked up
 * once. Drawing depends on the resolution given to the constructor; the measurements are taken in
 * font units and do not. The first font problem is kept in problem_, while callers just get null
 * or nothing.
 */
#include "preview/glyph_renderer.hpp"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>

#include "preview/units.hpp"

namespace preview {

namespace {

// 10.5 point: the size a 24-pin printer's letter-quality faces print at, and the size the
// profiles' proportional widths were measured at.
constexpr FT_F26Dot6 kSize = 672;  // in 1/64 point
// Must agree with kSize (672 / 64 = 10.5), or the measured widths would not fit the drawn glyphs.
constexpr double kPoints = 10.5;
constexpr int kPointsPerInch = 72;
constexpr int kWidthUnitsPerInch = 360;  // proportional width tables count 1/360 inch
constexpr int kMostTableWidth = 255;

// Rows follow the family index in face (mono, then serif), columns follow styleIndex.
constexpr const char* kFileNames[2][4] = {
    {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf", "LiberationMono-Italic.ttf",
     "LiberationMono-BoldItalic.ttf"},
    {"LiberationSerif-Regular.ttf", "LiberationSerif-Bold.ttf", "LiberationSerif-Italic.ttf",
     "LiberationSerif-BoldItalic.ttf"},
};

// Bold adds 1 and italic 2, so bold italic is column 3.
int styleIndex(const GlyphStyle& style) {
    return (style.bold ? 1 : 0) + (style.italic ? 2 : 0);
}

}  // namespace

// `tried` tells a face not yet asked for from one that failed to open; both are null in `faces`.
struct GlyphRenderer::Faces {
    FT_Library library = nullptr;
    std::array<std::array<FT_Face, 4>, 2> faces{};
    std::array<std::array<bool, 4>, 2> tried{};

    // Faces go before the library, because FT_Done_FreeType frees the faces it still owns and
    // closing them afterwards would touch freed memory.
    ~Faces() {
        for (auto& family : faces) {
            for (FT_Face face : family) {
                if (face != nullptr) FT_Done_Face(face);
            }
        }
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

GlyphRenderer::GlyphRenderer(std::string folder, std::uint32_t horizontalDpi,
                             std::uint32_t verticalDpi)
    : folder_(std::move(folder)),
      horizontalDpi_(horizontalDpi),
      verticalDpi_(verticalDpi),
      faces_(std::make_unique<Faces>()) {}

GlyphRenderer::~GlyphRenderer() = default;

// Returns null when the font cannot be used. The face stays owned by faces_, so callers must not
// close it.
FT_FaceRec_* GlyphRenderer::face(const GlyphStyle& style) {
    const int family = style.typeface == Typeface::Mono ? 0 : 1;
    const int index = styleIndex(style);
    if (faces_->tried[family][index]) return faces_->faces[family][index];
    faces_->tried[family][index] = true;
    if (faces_->library == nullptr && FT_Init_FreeType(&faces_->library) != 0) {
        // Left null so that the destructor skips it and the next style tries to start FreeType
        // again.
        faces_->library = nullptr;
        if (problem_.empty()) problem_ = "FreeType could not start";
        return nullptr;
    }
    const std::string path = folder_ + "/" + kFileNames[family][index];
    FT_Face opened = nullptr;
    if (FT_New_Face(faces_->library, path.c_str(), 0, &opened) != 0) {
        if (problem_.empty()) problem_ = "cannot open the font " + path;
        return nullptr;
    }
    if (FT_Set_Char_Size(opened, 0, kSize, horizontalDpi_, verticalDpi_) != 0) {
        // The face is not stored in faces_ yet, so the destructor would not close it.
        FT_Done_Face(opened);
        if (problem_.empty()) problem_ = "cannot size the font " + path;
        return nullptr;
    }
    faces_->faces[family][index] = opened;
    return opened;
}

// The scales are in thousandths, 1000 being normal size. The returned Glyph belongs to cache_;
// null means it cannot be drawn.
const Glyph* GlyphRenderer::glyph(const GlyphStyle& style, char32_t code, int widthScale,
                                  int heightScale) {
    const Key key{
        static_cast<int>(style.typeface), style.bold, style.italic, code, widthScale, heightScale};
    auto found = cache_.find(key);
    if (found != cache_.end()) return found->second ? &*found->second : nullptr;
    // The entry is made empty before anything can fail, so each early return below leaves a
    // remembered failure.
    std::optional<Glyph>& slot = cache_[key];
    FT_Face typeface = face(style);
    if (typeface == nullptr) return nullptr;
    const FT_UInt index = FT_Get_Char_Index(typeface, code);
    // Index 0 is the font's missing-character glyph, which is not drawn.
    if (index == 0) return nullptr;
    // FreeType takes 16.16 fixed point: 1000 becomes 0x10000 (1.0) and 500 becomes 0x8000 (one
    // half).
    FT_Matrix scale{static_cast<FT_Fixed>(widthScale) * 0x10000 / 1000, 0, 0,
                    static_cast<FT_Fixed>(heightScale) * 0x10000 / 1000};
    FT_Set_Transform(typeface, &scale, nullptr);
    const bool rendered =
        FT_Load_Glyph(typeface, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0 &&
        typeface->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    // Reset before the result is checked, since the face is shared and the transform would carry
    // over into later loads.
    FT_Set_Transform(typeface, nullptr, nullptr);
    if (!rendered) return nullptr;
    const FT_Bitmap& bitmap = typeface->glyph->bitmap;
    Glyph glyph;
    glyph.left = typeface->glyph->bitmap_left;
    glyph.top = typeface->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.dots.resize(std::size_t(glyph.width) * glyph.rows);
    for (int y = 0; y < glyph.rows; ++y) {
        // Rows lie `pitch` bytes apart, which can be more than the dots need.
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        for (int x = 0; x < glyph.width; ++x) {
            // The leftmost dot is the highest bit: x = 10 reads byte 1, shifted right by 5. Each
            // dot becomes a byte of 0 or 1.
            glyph.dots[std::size_t(y) * glyph.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    slot = std::move(glyph);
    return &*slot;
}

// The width in 1/360 inch. An advance of 1024 in a font of 2048 units per em gives 10.5 / 72 * 360
// / 2 = 26.25, so 26.
std::optional<int> GlyphRenderer::serifWidth(char32_t code) {
    if (auto known = serifWidths_.find(code); known != serifWidths_.end()) return known->second;
    std::optional<int>& width = serifWidths_[code];
    FT_Face typeface = face({Typeface::Serif, false, false});
    if (typeface == nullptr) return std::nullopt;
    FT_UInt index = FT_Get_Char_Index(typeface, code);
    // A character the font lacks is given the width of a question mark.
    if (index == 0) index = FT_Get_Char_Index(typeface, '?');
    if (FT_Load_Glyph(typeface, index, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
    const double perEm = kPoints / kPointsPerInch * kWidthUnitsPerInch / typeface->units_per_EM;
    // Halves to even, as the script that made the bundled table rounds.
    const long rounded = std::lrint(typeface->glyph->advance.x * perEm);
    // An advance of zero still counts as 1.
    width = static_cast<int>(std::clamp<long>(rounded, 1, kMostTableWidth));
    return width;
}

std::optional<std::int64_t> GlyphRenderer::monoAdvance() {
    if (monoAdvance_) return *monoAdvance_;
    // The outer optional now says the question was asked; the inner one stays empty unless the
    // measurement succeeds.
    monoAdvance_.emplace();
    FT_Face typeface = face({Typeface::Mono, false, false});
    if (typeface == nullptr) return std::nullopt;
    // In a monospaced font one letter's advance stands for all.
    const FT_UInt index = FT_Get_Char_Index(typeface, 'M');
    if (index == 0 || FT_Load_Glyph(typeface, index, FT_LOAD_NO_SCALE) != 0) return std::nullopt;
    *monoAdvance_ = std::llround(typeface->glyph->advance.x * kPoints / kPointsPerInch *
                                 kUnitsPerInch / typeface->units_per_EM);
    return *monoAdvance_;
}

}  // namespace preview

namespace preview {

// The higher ascender of the two regular faces, in kUnitsPerInch units, so that one value serves
// both typefaces. A face that cannot be opened is passed over; with neither, the result is empty
// and is remembered as such.
std::optional<std::int64_t> GlyphRenderer::ascent() {
    if (ascent_) return *ascent_;
    ascent_.emplace();
    std::optional<std::int64_t> tallest;
    for (Typeface typeface : {Typeface::Mono, Typeface::Serif}) {
        FT_Face opened = face({typeface, false, false});
        if (opened == nullptr) continue;
        const std::int64_t reach = std::llround(opened->ascender * kPoints / kPointsPerInch *
                                                kUnitsPerInch / opened->units_per_EM);
        tallest = std::max(tallest.value_or(0), reach);
    }
    *ascent_ = tallest;
    return tallest;
}

}  // namespace preview

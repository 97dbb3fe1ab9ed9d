// Characters drawn at the printer's resolution from Debian's Liberation TrueType fonts with
// FreeType: Liberation Mono for fixed pitch, Liberation Serif for proportional printing, each
// in its regular, bold, italic and bold italic face, at 10.5 point.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

struct FT_FaceRec_;

namespace preview {

enum class Typeface { Mono, Serif };

struct GlyphStyle {
    Typeface typeface = Typeface::Mono;
    bool bold = false;
    bool italic = false;
};

// A rendered character: `dots` holds rows x width bytes, 1 where a dot prints. (left, top)
// is its top-left dot relative to the pen on the baseline, top counting up.
struct Glyph {
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> dots;
};

class GlyphRenderer {
  public:
    // Fonts are opened from `folder` when first needed; dots are at `horizontalDpi` x
    // `verticalDpi`.
    GlyphRenderer(std::string folder, std::uint32_t horizontalDpi, std::uint32_t verticalDpi);
    ~GlyphRenderer();
    GlyphRenderer(const GlyphRenderer&) = delete;
    GlyphRenderer& operator=(const GlyphRenderer&) = delete;

    // `code` in `style`, its width scaled by `widthScale` / 1000 and its height, up from the
    // baseline, by `heightScale` / 1000. Nothing when the face cannot be opened (see
    // problem()) or holds no such character.
    const Glyph* glyph(const GlyphStyle& style, char32_t code, int widthScale,
                       int heightScale = 1000);
    // The advance of `code` in Liberation Serif at 10.5 point, in 1/360 inch, rounded as
    // the profiles' width tables are (1 to 255).
    std::optional<int> serifWidth(char32_t code);
    // The advance of Liberation Mono's characters, in 1/21600 inch.
    std::optional<std::int64_t> monoAdvance();
    // How far above the baseline the tallest character of either face reaches, in 1/21600
    // inch: characters hang this far below the head's top pin, so none is cut off there.
    std::optional<std::int64_t> ascent();

    // Why a face could not be used, for the first face that could not; empty when all could.
    const std::string& problem() const { return problem_; }

  private:
    struct Faces;
    using Key = std::tuple<int, bool, bool, char32_t, int, int>;

    FT_FaceRec_* face(const GlyphStyle& style);

    std::string folder_;
    std::uint32_t horizontalDpi_;
    std::uint32_t verticalDpi_;
    std::unique_ptr<Faces> faces_;
    std::map<Key, std::optional<Glyph>> cache_;
    std::map<char32_t, std::optional<int>> serifWidths_;
    std::optional<std::optional<std::int64_t>> monoAdvance_;
    std::optional<std::optional<std::int64_t>> ascent_;
    std::string problem_;
};

}  // namespace preview

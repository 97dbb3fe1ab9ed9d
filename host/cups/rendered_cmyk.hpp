// CMYK from CUPS's renderer back to the RGB it stood for, so that the halftoner separates it
// as pinprint print separates pictures. Ghostscript renders a grey of an RGB document as a
// "rich black": cyan, magenta and yellow under the black (a 50 % grey arrives as
// 130 111 111 20, black as 184 173 171 226). Adding those inks up prints every grey darker
// than 70 % as solid black, and the lighter ones too dark, so the renderer's own grey is
// taken out first: the darkest grey of its grey path that every ink of the pixel holds is
// the pixel's grey, and what the inks hold beyond it prints over that grey as ink of its
// own. A grey the renderer sent in black alone, and CMYK that follows no grey path, keep
// their inks: (128, 128, 128, 128) is 75 % dark, as a CMYK JPEG is in pinprint print.
#pragma once

#include <array>
#include <cstdint>

namespace host {

class RenderedCmyk {
  public:
    RenderedCmyk();

    // `cmyk` four ink amounts, 0 none to 255 full; `rgb` three values, 255 white.
    void toRgb(const std::uint8_t* cmyk, std::uint8_t* rgb) const;

  private:
    // For each ink and amount: the darkest grey of the renderer's grey path (in whole steps,
    // 0 black to 255 white) that holds no more of that ink. The grey of a pixel, the
    // lightest of its inks' greys, holds no more of any ink than the pixel.
    std::array<std::array<std::uint8_t, 256>, 4> greyOf_;
    // For each grey of the path: its inks, and 1 / (255 - ink), the share of the paper
    // that ink leaves for more of it.
    std::array<std::array<float, 4>, 256> pathInk_;
    std::array<std::array<float, 4>, 256> inkRoom_;
};

}  // namespace host

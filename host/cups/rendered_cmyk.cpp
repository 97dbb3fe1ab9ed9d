#include "host/cups/rendered_cmyk.hpp"

#include <algorithm>

namespace host {

namespace {

// Ghostscript's grey path (10.00, with its default colour profiles), measured through CUPS's
// gstoraster on RGB greys 0, 8, ... 248 and 255: cyan, magenta, yellow, black. Every ink
// grows (or stays) from white to black.
constexpr int kPathPoints = 33;
constexpr std::uint8_t kGreyPath[kPathPoints][4] = {
    {184, 173, 171, 226}, {182, 172, 171, 219}, {181, 172, 171, 211}, {180, 171, 170, 202},
    {178, 169, 167, 189}, {176, 166, 165, 173}, {174, 163, 162, 156}, {172, 159, 158, 138},
    {169, 156, 154, 120}, {166, 151, 149, 104}, {162, 147, 145, 89},  {158, 141, 140, 74},
    {154, 136, 135, 61},  {148, 130, 130, 49},  {143, 124, 124, 38},  {136, 118, 117, 28},
    {130, 111, 111, 20},  {123, 105, 105, 12},  {115, 98, 99, 7},     {108, 90, 92, 3},
    {100, 83, 84, 1},     {90, 75, 76, 0},      {80, 66, 68, 0},      {71, 58, 60, 0},
    {61, 51, 52, 0},      {52, 43, 44, 0},      {43, 35, 36, 0},      {34, 29, 29, 0},
    {26, 22, 22, 0},      {18, 15, 16, 0},      {9, 9, 9, 0},         {3, 4, 4, 0},
    {0, 0, 0, 0},
};

// The grey of path point i: 8 i, and white for the last.
constexpr float pathGrey(int i) {
    return i == kPathPoints - 1 ? 255.0f : 8.0f * i;
}

// The ink of the path at grey `grey`, between its points.
float pathInkAt(float grey, int ink) {
    const int i = std::min(static_cast<int>(grey / 8), kPathPoints - 2);
    const float share = (grey - pathGrey(i)) / (pathGrey(i + 1) - pathGrey(i));
    return kGreyPath[i][ink] + share * (kGreyPath[i + 1][ink] - kGreyPath[i][ink]);
}

}  // namespace

RenderedCmyk::RenderedCmyk() {
    for (int grey = 0; grey < 256; ++grey) {
        for (int ink = 0; ink < 4; ++ink) {
            pathInk_[grey][ink] = pathInkAt(static_cast<float>(grey), ink);
            inkRoom_[grey][ink] = 1.0f / (255.0f - pathInk_[grey][ink]);
        }
    }
    // Every ink of the path grows from white to black, so the darkest grey that holds no
    // more than an amount is found walking from white.
    for (int ink = 0; ink < 4; ++ink) {
        int grey = 255;
        for (int amount = 0; amount < 256; ++amount) {
            while (grey > 0 && pathInk_[grey - 1][ink] <= static_cast<float>(amount)) --grey;
            greyOf_[ink][amount] = static_cast<std::uint8_t>(grey);
        }
    }
}

void RenderedCmyk::toRgb(const std::uint8_t* cmyk, std::uint8_t* rgb) const {
    const std::uint8_t grey = std::max(
        {greyOf_[0][cmyk[0]], greyOf_[1][cmyk[1]], greyOf_[2][cmyk[2]], greyOf_[3][cmyk[3]]});
    // What each ink holds beyond the grey, as a share of the paper the grey leaves it.
    float left[4];
    for (int ink = 0; ink < 4; ++ink) {
        left[ink] = 1.0f - (cmyk[ink] - pathInk_[grey][ink]) * inkRoom_[grey][ink];
    }
    const float light = grey * left[3];
    for (int c = 0; c < 3; ++c) rgb[c] = static_cast<std::uint8_t>(light * left[c] + 0.5f);
}

}  // namespace host

/*
 * Builds a one-page PDF in memory as plain text. contents() writes the page's drawing operators,
 * and demoPagePdf() sizes the page from the profile, adds the two shadings those operators name
 * and passes the objects to pdfFile(), which numbers them by position. References such as "5 0 R"
 * therefore hold only while the list in demoPagePdf() keeps its order. Coordinates are in points
 * from the bottom left corner, so heights are written as the top less a distance.
 */
#include "host/print/demo_page.hpp"

#include <cmath>
#include <cstdio>
#include <vector>

#include "host/print/pdf_file.hpp"

namespace host {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kHeightPoints = 4.5 * 72;  // 4.5 in

// `pattern` with up to four numbers; every pattern here is far shorter than the room.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
    char text[512];
    // snprintf ignores the arguments a pattern has no place for, so the zero defaults never show.
    std::snprintf(text, sizeof text, pattern, a, b, c, d);
    return text;
}

// A PDF string literal: backslashes and parentheses escaped, bytes outside ASCII dropped.
std::string literal(const std::string& text) {
    std::string out = "(";
    for (char c : text) {
        // Adds only the backslash; the character itself follows from the next test, so "a(b"
        // becomes "a\(b".
        if (c == '(' || c == ')' || c == '\\') out += '\\';
        if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) out += c;
    }
    return out + ")";
}

// The line is joined on rather than passed through format(), so a percent sign in it is kept and
// its length is not bound by the buffer there.
std::string text(double x, double y, double size, const std::string& line) {
    return "BT /F1 " + format("%g Tf %g %g Td ", size, x, y) + literal(line) + " Tj ET\n";
}

// RGB of hue `h` (0 to 1) at full saturation and value.
void hueColour(double h, double rgb[3]) {
    const double sector = h * 6;
    // The remainder brings h = 1 back to sector 0, the same red as h = 0. For h = 10/36 the sector
    // is 1.67, so row 1 with f = 0.67 gives (0.33, 1, 0).
    const int i = static_cast<int>(sector) % 6;
    const double f = sector - std::floor(sector);
    const double table[6][3] = {{1, f, 0},     {1 - f, 1, 0}, {0, 1, f},
                                {0, 1 - f, 1}, {f, 0, 1},     {1, 0, 1 - f}};
    for (int c = 0; c < 3; ++c) rgb[c] = table[i][c];
}

std::string contents(const Profile& profile, double width) {
    const bool colour = profile.pagePlanes() == 4;
    std::string page;
    const double top = kHeightPoints;
    page += text(18, top - 30, 16, "pinprint test page");
    page += text(18, top - 48, 10, profile.name + " (" + profile.stem + ")");
    page += text(18, top - 70, 12,
                 "The quick brown fox jumps over the lazy dog; 0123456789 (ESC/P graphics).");

    // Fine lines: 0.25 to 2 points, then a fan from one corner.
    for (int i = 0; i < 8; ++i) {
        const double y = top - 95 - i * 7;
        page += format("%g w 18 %g m %g %g l S\n", 0.25 * (i + 1), y, width / 2 - 18, y);
    }
    page += "0.3 w\n";
    for (int i = 0; i <= 12; ++i) {
        const double angle = kPi / 2 * i / 12;
        page += format("%g %g m %g %g l S\n", width / 2, top - 150,
                       width / 2 + 140 * std::cos(angle), top - 150 + 60 * std::sin(angle));
    }

    // A grey ramp of eleven steps, white to black.
    for (int i = 0; i <= 10; ++i) {
        // Squares are 22 points wide every 24, which leaves a gap of 2; the last starts at 18 +
        // 240, where its label goes too.
        const double grey = 1 - i / 10.0;
        page += format("%g g %g %g 22 22 re f\n", grey, 18 + i * 24, top - 190);
    }
    page += "0 g\n";
    page += text(18, top - 204, 8, "0 %");
    page += text(18 + 10 * 24, top - 204, 8, "100 %");

    // A smooth gradient, as in a photograph: a lit sphere over a graded sky.
    page += format("q 18 %g %g 100 re W n /Sky sh Q\n", top - 316, width / 2 - 36);
    // The clip is the whole page because the shading ends at its own outer circle. It must come
    // after the sky to lie on top of it.
    page += format("q 0 0 %g %g re W n /Sphere sh Q\n", width, top);

    if (colour) {
        // A colour wheel of 36 wedges, and the inks' own colours.
        const double cx = width - 90, cy = top - 250, r = 60;
        for (int i = 0; i < 36; ++i) {
            double rgb[3];
            hueColour(i / 36.0, rgb);
            const double a0 = 2 * kPi * i / 36, a1 = 2 * kPi * (i + 1) / 36;
            page += format("%g %g %g rg ", rgb[0], rgb[1], rgb[2]);
            // A wedge needs six numbers and format() takes four, so the path is written in two
            // parts.
            page +=
                format("%g %g m %g %g l ", cx, cy, cx + r * std::cos(a0), cy + r * std::sin(a0));
            page += format("%g %g l h f\n", cx + r * std::cos(a1), cy + r * std::sin(a1));
        }
        // As RGB: cyan, magenta, yellow and black, then red, green and blue, which two inks make
        // together.
        const double inks[7][3] = {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}, {0, 0, 0},
                                   {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
        for (int i = 0; i < 7; ++i) {
            page += format("%g %g %g rg ", inks[i][0], inks[i][1], inks[i][2]);
            page += format("%g %g 16 16 re f\n", width - 170 + i * 20, top - 330);
        }
    }
    return page;
}

}  // namespace

std::string demoPagePdf(const Profile& profile) {
    // Dots to points: 2880 dots at 360 per inch are 8 in, or 576 points.
    const double width = 72.0 * profile.width / profile.resolution[0];
    const std::string page = contents(profile, width);
    const double top = kHeightPoints;
    const std::string sky = format(
        "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 %g 0 %g] /Function << "
        "/FunctionType 2 /Domain [0 1] /C0 [0.95 0.8 0.55] /C1 [0.25 0.45 0.85] /N 1 >> "
        "/Extend [true true] >>",
        top - 316, top - 216);
    // The small white circle sits 12 points left of and 14 above the centre of the large one,
    // which puts the highlight off centre. The sphere's centre is the middle of the sky's band.
    const std::string sphere = format(
        "<< /ShadingType 3 /ColorSpace /DeviceRGB /Coords [%g %g 4 %g %g 42] /Function << "
        "/FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [0.6 0.1 0.15] /N 1.5 >> /Extend [true "
        "false] >>",
        width / 4 - 12, top - 252, width / 4, top - 266);
    // The stream's length counts the page text alone, without the line break before "endstream".
    return pdfFile({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %g %g] ", width, top) +
            "/Resources << /Font << /F1 4 0 R >> /Shading << /Sky 6 0 R /Sphere 7 0 R >> >> "
            "/Contents 5 0 R >>",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
        "<< /Length " + std::to_string(page.size()) + " >>\nstream\n" + page + "\nendstream",
        sky,
        sphere,
    });
}

}  // namespace host

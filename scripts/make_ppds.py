#!/usr/bin/env python3
"""Writes pinprint's CUPS PPD files from the bundled printer profiles, so that they never drift.

One PPD for each pin count the profiles have (9-pin printers print 8-dot graphics, their
profiles say pins = 8), and one more for each pin count that has a colour profile:

  pinprint-9pin.ppd          every mono profile of that pin count is a Resolution choice
  pinprint-9pin-colour.ppd   the colour profiles' resolutions, with Colour and Grey modes
  pinprint-24pin-2pass.ppd   for printers that cannot fire adjacent dots: the two-pass
                             profiles (column_interleave = 2) in place of the one-pass
                             profiles of their resolutions

Wide-carriage profiles (a line longer than 8.5 in) make families of their own, with the
same PPDs: pinprint-9pin-wide.ppd, pinprint-24pin-wide.ppd. Each PPD offers the paper sizes
its carriage holds, those at most 2 in wider than its narrowest profile's line.

A two-pass profile whose resolution no one-pass profile of its pin count has is simply
another choice of the mono PPD (fx-240 in pinprint-9pin.ppd); only a clash of resolutions
makes a two-pass PPD, since a raster's resolution is what picks its profile.

Each choice names its profile in a line the raster filter reads:

  *pinprintProfile: "lq-180"                  the default choice's profile (text jobs too)
  *pinprintProfile 180x180dpi.Gray: "lq-180"  the profile of a raster of that resolution,
  *pinprintProfile 180x180dpi.CMYK: "lq-180-colour"   grey or black, or CMYK

The default resolution is the first mono profile in name order (fx-120, lq-180,
fx-120-wide, lq-180-wide).

  python3 scripts/make_ppds.py --profiles profiles --version 0.1.0 -o build/share/ppd/pinprint
"""

import argparse
import math
import os
import sys
import tomllib

POINTS_PER_INCH = 72

# Continuous paper sizes, in points: (keyword, text, width, height). A PPD offers those its
# carriage holds.
PAGE_SIZES = [
    ("Letter", "US Fanfold 8.5 x 11 in", 612, 792),
    ("FanfoldA4Wide", "A4 Wide Fanfold 12 x 11.69 in", 864, 842),
    ("FanFoldUS", "US Wide Fanfold 14.875 x 11 in", 1071, 792),
    ("A4", "A4", 595, 842),
    ("Label3.5x1.5in", "Label 3.5 x 1.5 in", 252, 108),
]
DEFAULT_PAGE_SIZE = "Letter"

# A carriage takes paper up to 2 in wider than the line it prints: 10 in on printers of
# 8 in (80 columns at 10 cpi), 15.6 in on wide-carriage printers of 13.6 in (136 columns).
CARRIAGE_SPARE_POINTS = 2 * POINTS_PER_INCH
# A printer of a longer line than this is a wide-carriage one, with PPDs of its own.
NARROW_LINE_POINTS = 8.5 * POINTS_PER_INCH

# cupsColorSpace values of CUPS's raster format.
CSPACE_W = 0  # luminance, 0 black to 255 white
CSPACE_K = 3  # black, a set bit prints
CSPACE_CMYK = 6

# ColorModel choices: (keyword, text, colour space, bits a colour, the profile mode).
GREY_MODES = [
    ("Gray", "Greyscale (dithered)", CSPACE_W, 8, "Gray"),
    ("Black", "Black and white", CSPACE_K, 1, "Gray"),
]
COLOUR_MODE = ("CMYK", "Colour (dithered)", CSPACE_CMYK, 8, "CMYK")
DEFAULT_GREY_MODE = "Black"

DESTINATION_TYPE = "application/vnd.pinprint-escp"
FILTERS = [
    ("application/vnd.cups-raster", 100, "rastertopinprint"),
    # Cheaper than any chain of CUPS's own text filters, so that text prints in the
    # printer's fonts.
    ("text/plain", 10, "texttopinprint"),
    # PDF straight from pdftopdf: cheaper than its chain through a raster filter, so that
    # PDF jobs need no raster step.
    ("application/vnd.cups-pdf", 10, "pdftopinprint"),
]
# How pdftopinprint prints a PDF's pages.
RENDER_CHOICES = [
    ("Graphics", "Graphics (as drawn)", ""),
    ("Text", "Text in the printer's fonts, the rest left out", ""),
    ("Mixed", "Text in the printer's fonts, the rest as graphics", ""),
]
# The quality Text and Mixed print characters in; 24-pin printers alone have both.
TEXT_QUALITY_CHOICES = [
    ("Letter", "Letter quality", ""),
    ("Draft", "Draft (three times as fast)", ""),
]


def load_profiles(folder):
    profiles = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".toml"):
            continue
        with open(os.path.join(folder, name), "rb") as handle:
            values = tomllib.load(handle)
        profiles.append({
            "stem": name[:-len(".toml")],
            "name": values["name"],
            "resolution": tuple(values["resolution"]),
            "width": values["width"],
            "pins": values["pins"],
            # A two-pass profile's two planes are alternate columns of one ink.
            "colour": values.get("planes", 1) > 1 and values.get("column_interleave", 1) == 1,
            "two_pass": values.get("column_interleave", 1) > 1,
        })
    return profiles


def resolution_keyword(resolution):
    return f"{resolution[0]}x{resolution[1]}dpi"


def head_pins(pins):
    """The print head's pins: a 9-pin printer prints 8-dot graphics."""
    return 9 if pins == 8 else pins


def line_points(profile):
    """The printable width, in points from the paper's left edge."""
    return profile["width"] * POINTS_PER_INCH / profile["resolution"][0]


def is_wide(profile):
    return line_points(profile) > NARROW_LINE_POINTS


def family_ppds(profiles):
    """(file stem, model text, colour, [profiles]) for every PPD to write: a family of each
    pin count and carriage (pinprint-24pin, pinprint-24pin-wide ...)."""
    ppds = []
    for pins in sorted({p["pins"] for p in profiles}):
        for wide in (False, True):
            family = [p for p in profiles if p["pins"] == pins and is_wide(p) == wide]
            head = head_pins(pins)
            stem = f"pinprint-{head}pin" + ("-wide" if wide else "")
            model = f"{head}-pin" + (" wide-carriage" if wide else "")
            ppds += carriage_ppds(family, stem, model)
    return ppds


def carriage_ppds(family, stem, model):
    """The PPDs of the profiles of one pin count and carriage."""
    ppds = []
    one_pass = [p for p in family if not p["colour"] and not p["two_pass"]]
    two_pass = [p for p in family if p["two_pass"]]
    colour = [p for p in family if p["colour"]]
    taken = {p["resolution"] for p in one_pass}
    mono = one_pass + [p for p in two_pass if p["resolution"] not in taken]
    if mono:
        ppds.append((stem, model, False, mono))
    if any(p["resolution"] in taken for p in two_pass):
        own = {p["resolution"] for p in two_pass}
        members = [p for p in one_pass if p["resolution"] not in own] + two_pass
        members.sort(key=lambda p: p["stem"])
        ppds.append((f"{stem}-2pass", f"{model} two-pass", False, members))
    if colour:
        resolutions = {p["resolution"] for p in colour}
        grey = [p for p in one_pass if p["resolution"] in resolutions]
        ppds.append((f"{stem}-colour", f"{model} colour", True, colour + grey))
    return ppds


def short_file_name(stem):
    """An 8.3 name: pinprint-24pin-colour.ppd is PP24C.PPD, pinprint-24pin-2pass.ppd PP24T.PPD,
    pinprint-24pin-wide.ppd PP24W.PPD."""
    parts = stem.split("-")
    wide = "W" if "wide" in parts else ""
    suffix = {"colour": "C", "2pass": "T"}.get(parts[-1], "")
    return "PP" + parts[1].removesuffix("pin") + wide + suffix + ".PPD"


def tail_points(height, profile):
    """The bottom margin, in points, that a page of `height` points has at the profile's
    resolution: the rows below its last whole pass, which the raster filter leaves out so
    that the paper stops at the page's foot. Rounded up to 0.01 pt."""
    y_dpi = profile["resolution"][1]
    rows = round(height * y_dpi / POINTS_PER_INCH) % profile["pins"]
    return math.ceil(rows * POINTS_PER_INCH * 100 / y_dpi) / 100


def quoted_code(code):
    return '"' + code + '"'


def ui_option(lines, keyword, text, order, default, choices):
    lines.append(f"*OpenUI *{keyword}/{text}: PickOne")
    lines.append(f"*OrderDependency: {order} AnySetup *{keyword}")
    lines.append(f"*Default{keyword}: {default}")
    for choice, choice_text, code in choices:
        lines.append(f"*{keyword} {choice}/{choice_text}: {quoted_code(code)}")
    lines.append(f"*CloseUI: *{keyword}")


def write_ppd(stem, model, colour, members, version):
    nickname = f"Generic {model} ESC/P dot-matrix, pinprint {version}"
    lines = [
        '*PPD-Adobe: "4.3"',
        "*% Written by scripts/make_ppds.py from the bundled profiles; do not edit.",
        '*FormatVersion: "4.3"',
        f'*FileVersion: "{version}"',
        "*LanguageVersion: English",
        "*LanguageEncoding: ISOLatin1",
        f'*PCFileName: "{short_file_name(stem)}"',
        '*Manufacturer: "Generic"',
        f'*Product: "(Generic {model} ESC/P)"',
        f'*ModelName: "Generic {model} ESC/P pinprint"',
        # At most 31 characters: "Generic 24-pin wide ESC/P" for the wide carriage.
        f'*ShortNickName: "Generic {model.replace("wide-carriage", "wide")} ESC/P"',
        f'*NickName: "{nickname}"',
        '*PSVersion: "(3010.000) 0"',
        '*LanguageLevel: "3"',
        f"*ColorDevice: {'True' if colour else 'False'}",
        f"*DefaultColorSpace: {'CMYK' if colour else 'Gray'}",
        "*FileSystem: False",
        '*Throughput: "1"',
        "*LandscapeOrientation: Plus90",
        '*TTRasterizer: Type42',
        "*cupsVersion: 2.4",
        # Copies are made before the printer: pdftopdf and imagetoraster repeat the pages of
        # a document or a picture, texttopinprint prints its text again.
        "*cupsManualCopies: True",
        "*cupsLanguages: \"en\"",
    ]
    for source, cost, program in FILTERS:
        lines.append(f'*cupsFilter2: "{source} {DESTINATION_TYPE} {cost} {program}"')

    mono = [p for p in members if not p["colour"]]
    default = (mono or members)[0]
    lines.append(f'*pinprintProfile: "{default["stem"]}"')
    for profile in members:
        mode = "CMYK" if profile["colour"] else "Gray"
        lines.append(f'*pinprintProfile {resolution_keyword(profile["resolution"])}.{mode}: '
                     f'"{profile["stem"]}"')

    # The printable width is the narrowest profile's, from the left edge of the paper.
    printable = min(line_points(p) for p in members)
    sizes = [size for size in PAGE_SIZES if size[2] <= printable + CARRIAGE_SPARE_POINTS]
    size_choices = [(k, t, f"<</PageSize[{w} {h}]/ImagingBBox null>>setpagedevice")
                    for k, t, w, h in sizes]
    ui_option(lines, "PageSize", "Page Size", 10, DEFAULT_PAGE_SIZE, size_choices)
    ui_option(lines, "PageRegion", "Page Region", 10, DEFAULT_PAGE_SIZE, size_choices)
    lines.append(f"*DefaultImageableArea: {DEFAULT_PAGE_SIZE}")
    for keyword, text, width, height in sizes:
        right = min(width, printable)
        bottom = max(tail_points(height, p) for p in members)
        lines.append(f'*ImageableArea {keyword}/{text}: "0 {bottom:g} {right:g} {height}"')
    lines.append(f"*DefaultPaperDimension: {DEFAULT_PAGE_SIZE}")
    for keyword, text, width, height in sizes:
        lines.append(f'*PaperDimension {keyword}/{text}: "{width} {height}"')

    resolutions = []
    for profile in members:
        if profile["resolution"] not in resolutions:
            resolutions.append(profile["resolution"])
    default_resolution = resolution_keyword(default["resolution"])
    if colour:
        default_resolution = resolution_keyword(
            [p for p in members if p["colour"]][0]["resolution"])
    ui_option(lines, "Resolution", "Resolution", 20, default_resolution,
              [(resolution_keyword(r), f"{r[0]} x {r[1]} dpi",
                f"<</HWResolution[{r[0]} {r[1]}]>>setpagedevice") for r in resolutions])

    modes = ([COLOUR_MODE] if colour else []) + GREY_MODES
    # A mono queue takes 1-bit pages by default: Ghostscript draws text and lines crisp and
    # halftones what is grey, which prints text as well as dithering grey would, and at a
    # fraction of the cost. Gray (our dithering of 8-bit grey) stays the choice for photos.
    default_mode = COLOUR_MODE[0] if colour else DEFAULT_GREY_MODE
    ui_option(lines, "ColorModel", "Colour Mode", 10, default_mode,
              [(k, t, f"<</cupsColorSpace {space}/cupsBitsPerColor {bits}"
                      f"/cupsColorOrder 0/cupsCompression 0>>setpagedevice")
               for k, t, space, bits, _ in modes])
    # A resolution without a profile for a mode cannot be printed in that mode.
    for keyword, _, _, _, mode in modes:
        for resolution in resolutions:
            if not any(p["resolution"] == resolution and ("CMYK" if p["colour"] else "Gray") == mode
                       for p in members):
                first, second = f"*ColorModel {keyword}", f"*Resolution {resolution_keyword(resolution)}"
                lines.append(f"*UIConstraints: {first} {second}")
                lines.append(f"*UIConstraints: {second} {first}")

    ui_option(lines, "pinprintRender", "Print PDFs as", 30, "Graphics", RENDER_CHOICES)
    if all(p["pins"] >= 24 for p in members):
        ui_option(lines, "pinprintTextQuality", "Print PDFs' text in", 30, "Letter",
                  TEXT_QUALITY_CHOICES)

    lines.append('*DefaultFont: Courier')
    lines.append('*Font Courier: Standard "(001.004)" Standard ROM')
    return "\n".join(lines) + "\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--profiles", required=True, help="the folder of bundled profiles")
    parser.add_argument("--version", required=True, help="pinprint's version")
    parser.add_argument("-o", "--output", required=True, help="the folder to write the PPDs to")
    arguments = parser.parse_args()
    try:
        profiles = load_profiles(arguments.profiles)
    except (OSError, tomllib.TOMLDecodeError, KeyError) as error:
        sys.exit(f"make_ppds: {arguments.profiles}: {error}")
    os.makedirs(arguments.output, exist_ok=True)
    for stem, model, colour, members in family_ppds(profiles):
        path = os.path.join(arguments.output, stem + ".ppd")
        temporary = path + ".tmp"
        with open(temporary, "w", encoding="latin-1") as handle:
            handle.write(write_ppd(stem, model, colour, members, arguments.version))
        os.replace(temporary, path)


if __name__ == "__main__":
    main()

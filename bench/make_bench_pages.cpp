// Writes the inputs of the benchmark scripts:
//
//     make_bench_pages OUT_FOLDER [PAGES]    OUT_FOLDER/pages.pbm and pages.ras: PAGES (20)
//         bilevel pages 8 x 11 in at 180 x 180 dpi that look like printed text (lines of
//         word-sized black runs, margins and gaps), as one multi-image PBM for pinprint and
//         as a CUPS raster of the same dots for rastertoepson;
//     make_bench_pages --big-png FILE SIDE   a SIDE x SIDE grey PNG of smooth shades,
//         written a row at a time.
#include <cups/raster.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr unsigned kWidth = 1440, kHeight = 1980, kDpi = 180;
constexpr unsigned kRowBytes = kWidth / 8;

// One page's rows, a set bit black: text lines of 20 rows every 30 rows, words 20 to 120
// dots wide with gaps of 12 to 30, inside margins of an inch and a half inch.
std::vector<std::uint8_t> textPage(std::mt19937& random) {
    std::vector<std::uint8_t> bits(kRowBytes * kHeight, 0);
    std::uniform_int_distribution<unsigned> word(20, 120), gap(12, 30), shade(0, 3);
    for (unsigned top = 180; top + 20 < kHeight - 180; top += 30) {
        for (unsigned x = 90 + gap(random); x < kWidth - 90;) {
            const unsigned end = std::min(x + word(random), kWidth - 90);
            for (unsigned y = top; y < top + 20; ++y) {
                // Letters are not solid: leave every fourth column of a word blank.
                for (unsigned dot = x; dot < end; ++dot) {
                    if ((dot + y) % 4 != shade(random) % 4) {
                        bits[y * kRowBytes + dot / 8] |=
                            static_cast<std::uint8_t>(0x80 >> (dot % 8));
                    }
                }
            }
            x = end + gap(random);
        }
    }
    return bits;
}

int bigPng(const std::string& path, unsigned side) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        std::perror(path.c_str());
        return 2;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<std::uint8_t> row(side);
    for (unsigned y = 0; y < side; ++y) {
        for (unsigned x = 0; x < side; ++x)
            row[x] = static_cast<std::uint8_t>((x / 16 + y / 24) * 3);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--big-png") {
        return bigPng(argv[2], static_cast<unsigned>(std::atoi(argv[3])));
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bench_pages OUT_FOLDER [PAGES] | --big-png FILE SIDE\n");
        return 2;
    }
    const std::string folder = argv[1];
    const int pages = argc > 2 ? std::atoi(argv[2]) : 20;
    std::FILE* pbm = std::fopen((folder + "/pages.pbm").c_str(), "wb");
    const int rasterFd =
        ::open((folder + "/pages.ras").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (pbm == nullptr || rasterFd < 0) {
        std::perror(folder.c_str());
        return 2;
    }
    cups_raster_t* raster = cupsRasterOpen(rasterFd, CUPS_RASTER_WRITE);
    std::mt19937 random(2026);
    for (int page = 0; page < pages; ++page) {
        const std::vector<std::uint8_t> bits = textPage(random);
        std::fprintf(pbm, "P4\n%u %u\n", kWidth, kHeight);
        std::fwrite(bits.data(), 1, bits.size(), pbm);

        cups_page_header2_t header;
        std::memset(&header, 0, sizeof header);
        header.HWResolution[0] = header.HWResolution[1] = kDpi;
        header.PageSize[0] = kWidth * 72 / kDpi;
        header.PageSize[1] = kHeight * 72 / kDpi;
        header.ImagingBoundingBox[2] = header.PageSize[0];
        header.ImagingBoundingBox[3] = header.PageSize[1];
        header.NumCopies = 1;
        header.cupsWidth = kWidth;
        header.cupsHeight = kHeight;
        header.cupsBitsPerColor = 1;
        header.cupsBitsPerPixel = 1;
        header.cupsBytesPerLine = kRowBytes;
        header.cupsColorOrder = CUPS_ORDER_CHUNKED;
        header.cupsColorSpace = CUPS_CSPACE_K;
        header.cupsNumColors = 1;
        header.cupsRowCount = 24;
        header.cupsPageSize[0] = static_cast<float>(header.PageSize[0]);
        header.cupsPageSize[1] = static_cast<float>(header.PageSize[1]);
        cupsRasterWriteHeader2(raster, &header);
        cupsRasterWritePixels(raster, const_cast<unsigned char*>(bits.data()),
                              static_cast<unsigned>(bits.size()));
    }
    cupsRasterClose(raster);
    ::close(rasterFd);
    std::fclose(pbm);
    return 0;
}

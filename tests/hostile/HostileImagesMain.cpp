// HostileImagesMain.cpp - orlith-hostile-image KIND FILE: writes one of the
// hostile image files (HostileImages.h) for the bad-data table.
#include "HostileImages.h"

#include <cstdio>
#include <cstring>
#include <string>

// Looks the first argument up in a table of named recipes, builds that one image in memory and
// writes it to the path in the second. Exit status is 0 once the file is written, 1 when it cannot
// be, and 2 with the list of kinds for a wrong argument count or an unknown name.
int main(int argc, char** argv) {
    struct Kind {
        const char* name;
        // A plain function pointer, so the lambdas below must capture nothing; sizes and counts
        // are written into each one.
        std::string (*make)();
    };
    // Building the table makes no image. png-999-texts leaves the inflated size at its default, so
    // its texts come to 999 * 7900000 = 7892100000 bytes once inflated.
    const Kind kinds[] = {
        {"jpeg-scan-bomb", [] { return hostile::jpegScanBomb(16384, 300); }},
        {"jpeg-scan-bomb-2048", [] { return hostile::jpegScanBomb(2048, 20000); }},
        {"jpeg-arithmetic-16384", [] { return hostile::arithmeticJpeg(16384); }},
        {"bmp-rle4-16384", [] { return hostile::rle4Bmp(16384); }},
        {"png-bilevel-16384", [] { return hostile::bilevelPng(16384); }},
        {"png-rgba-16384", [] { return hostile::flatRgbaPng(16384, 16384, false); }},
        {"png-rgba-8192", [] { return hostile::flatRgbaPng(8192, 8192, false); }},
        {"png-999-texts", [] { return hostile::pngWithTexts(64, 999); }},
        {"jpeg-arithmetic-8192-commented",
         [] { return hostile::withSegment(hostile::arithmeticJpeg(8192), 0xFE, 9 * 1024); }},
        {"png-interlaced-8192", [] { return hostile::flatRgbaPng(8192, 8192, true); }},
        {"png-interlaced-4096", [] { return hostile::flatRgbaPng(4096, 4096, true); }},
        {"jpeg-8192", [] { return hostile::photoJpeg(8192, hostile::JpegScans::Interleaved); }},
        {"jpeg-progressive-8192", [] { return hostile::photoJpeg(8192, hostile::JpegScans::Progressive); }},
        {"jpeg-progressive-4096", [] { return hostile::photoJpeg(4096, hostile::JpegScans::Progressive); }},
        {"jpeg-per-component-8192", [] { return hostile::photoJpeg(8192, hostile::JpegScans::PerComponent); }},
        {"jpeg-per-component-4096", [] { return hostile::photoJpeg(4096, hostile::JpegScans::PerComponent); }},
    };
    if (argc == 3) {
        for (const Kind& kind : kinds) {
            if (std::strcmp(argv[1], kind.name) != 0) continue;
            const std::string bytes = kind.make();
            std::FILE* f = std::fopen(argv[2], "wb");
            // The order matters: fclose flushes what stdio still buffers, so a full disk may show
            // only there, after fwrite has reported every byte taken.
            if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
                std::fclose(f) != 0) {
                std::fprintf(stderr, "orlith-hostile-image: cannot write %s\n", argv[2]);
                return 1;
            }
            return 0;
        }
    }
    // An unmatched name falls out of the loop to here.
    std::fprintf(stderr, "usage: orlith-hostile-image KIND FILE; KIND is one of:");
    for (const Kind& kind : kinds) std::fprintf(stderr, " %s", kind.name);
    std::fprintf(stderr, "\n");
    return 2;
}

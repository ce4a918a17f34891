// ImageDiffMain.cpp - orlith-image-diff: pixel comparisons for the integration
// tests.
//
//   orlith-image-diff match EXPECTED ACTUAL DIFF.png [--tolerance T] [--min-percent P]
//                     [--max-differing N]
//       The share of pixels whose R, G and B all lie within T/255 (default 8)
//       of the expected picture; writes a difference image (matching pixels
//       dimmed grey, differing ones red, brighter for larger differences) and
//       fails below P percent (default 99.5), or when more than N pixels
//       differ (no limit by default).
//   orlith-image-diff region BEFORE AFTER X Y W H [--tolerance T]
//       Prints "changed TOTAL LEFT TOP RIGHT BOTTOM": how many pixels of the
//       rectangle differ by more than T (default 24) and the bounding box of
//       those pixels (right and bottom exclusive; all 0 when none).
//
// Exit status: 0 success, 1 below the required match, 2 bad arguments or
// unreadable pictures.
#include "RgbaImage.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int channelDifference(const std::uint8_t* a, const std::uint8_t* b) {
    int largest = 0;
    for (int c = 0; c < 3; ++c)
        largest = std::max(largest, std::abs(int(a[c]) - int(b[c])));
    return largest;
}

bool parseInt(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < 0 || parsed > 1000000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool loadPair(const char* first, const char* second, RgbaImage& a, RgbaImage& b) {
    std::string error;
    if (!a.load(first, error) || !b.load(second, error)) {
        std::fprintf(stderr, "orlith-image-diff: %s\n", error.c_str());
        return false;
    }
    if (a.width() != b.width() || a.height() != b.height()) {
        std::fprintf(stderr, "orlith-image-diff: %s is %dx%d but %s is %dx%d\n", first, a.width(),
                     a.height(), second, b.width(), b.height());
        return false;
    }
    return true;
}

int match(int argc, char** argv) {
    int tolerance = 8;
    double minPercent = 99.5;
    int maxDiffering = -1;
    for (int i = 5; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--tolerance" && i + 1 < argc && parseInt(argv[i + 1], tolerance)) {
            ++i;
        } else if (arg == "--max-differing" && i + 1 < argc && parseInt(argv[i + 1], maxDiffering)) {
            ++i;
        } else if (arg == "--min-percent" && i + 1 < argc) {
            minPercent = std::atof(argv[++i]);
        } else {
            std::fprintf(stderr, "orlith-image-diff: bad argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    RgbaImage expected, actual;
    if (!loadPair(argv[2], argv[3], expected, actual))
        return 2;

    RgbaImage diff(expected.width(), expected.height());
    long differing = 0;
    int largest = 0;
    int left = expected.width(), top = expected.height(), right = 0, bottom = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const std::uint8_t* e = expected.pixel(x, y);
            const int d = channelDifference(e, actual.pixel(x, y));
            std::uint8_t* out = diff.pixel(x, y);
            if (d > tolerance) {
                ++differing;
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x + 1);
                bottom = std::max(bottom, y + 1);
                out[0] = static_cast<std::uint8_t>(std::min(255, 128 + d));
                out[1] = out[2] = 0;
            } else {
                const int grey = (e[0] * 3 + e[1] * 6 + e[2]) / 40;
                out[0] = out[1] = out[2] = static_cast<std::uint8_t>(grey);
            }
            largest = std::max(largest, d);
            out[3] = 255;
        }
    }
    std::string error;
    if (!diff.savePng(argv[4], error))
        std::fprintf(stderr, "orlith-image-diff: %s\n", error.c_str());

    const long total = static_cast<long>(expected.width()) * expected.height();
    const double percent = 100.0 * static_cast<double>(total - differing) / static_cast<double>(total);
    std::printf("reference match: %.2f%% of pixels within %d/255 (%ld of %ld differ, largest "
                "difference %d/255",
                percent, tolerance, differing, total, largest);
    if (differing > 0)
        std::printf(", inside x %d-%d, y %d-%d", left, right - 1, top, bottom - 1);
    std::printf(")\n");
    if (percent < minPercent) {
        std::printf("FAILED: below the required %.2f%%; see %s\n", minPercent, argv[4]);
        return 1;
    }
    if (maxDiffering >= 0 && differing > maxDiffering) {
        std::printf("FAILED: more than %d pixels differ; see %s\n", maxDiffering, argv[4]);
        return 1;
    }
    return 0;
}

int region(int argc, char** argv) {
    int x0 = 0, y0 = 0, w = 0, h = 0, tolerance = 24;
    if (!parseInt(argv[4], x0) || !parseInt(argv[5], y0) || !parseInt(argv[6], w) ||
        !parseInt(argv[7], h)) {
        std::fprintf(stderr, "orlith-image-diff: region needs X Y W H as non-negative integers\n");
        return 2;
    }
    for (int i = 8; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--tolerance" && i + 1 < argc && parseInt(argv[i + 1], tolerance)) {
            ++i;
        } else {
            std::fprintf(stderr, "orlith-image-diff: bad argument '%s'\n", arg.c_str());
            return 2;
        }
    }
    RgbaImage before, after;
    if (!loadPair(argv[2], argv[3], before, after))
        return 2;
    const int x1 = std::min(before.width(), x0 + w);
    const int y1 = std::min(before.height(), y0 + h);
    long changed = 0;
    int left = x1, top = y1, right = 0, bottom = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (channelDifference(before.pixel(x, y), after.pixel(x, y)) <= tolerance)
                continue;
            ++changed;
            left = std::min(left, x);
            top = std::min(top, y);
            right = std::max(right, x + 1);
            bottom = std::max(bottom, y + 1);
        }
    }
    if (changed == 0)
        left = top = 0;
    std::printf("changed %ld %d %d %d %d\n", changed, left, top, right, bottom);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    int status = 2;
    if (command == "match" && argc >= 5) {
        status = match(argc, argv);
    } else if (command == "region" && argc >= 8) {
        status = region(argc, argv);
    } else {
        std::fprintf(stderr,
                     "usage: orlith-image-diff match EXPECTED ACTUAL DIFF.png [--tolerance T] "
                     "[--min-percent P]\n"
                     "       orlith-image-diff region BEFORE AFTER X Y W H [--tolerance T]\n");
    }
    SDL_Quit();
    return status;
}

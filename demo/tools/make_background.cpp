// make_background.cpp - writes the demo's background picture at build time:
// make_background <output.tga> [width height]
#include "NightSky.h"
#include "TgaWriter.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

// Paints the picture, encodes it in memory and writes it out; the exit code is 2 for a wrong
// argument count and 1 when a step throws.
int main(int argc, char** argv) {
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: %s <output.tga> [width height]\n", argv[0]);
        return 2;
    }
    // A size that is not a number becomes 0 here; encodeTgaRle then throws before writeFile opens,
    // and so empties, the output file.
    const int width = argc == 4 ? std::atoi(argv[2]) : 800;
    const int height = argc == 4 ? std::atoi(argv[3]) : 600;
    try {
        writeFile(argv[1], encodeTgaRle(width, height, paintNightSky(width, height)));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_background: %s\n", e.what());
        return 1;
    }
    return 0;
}

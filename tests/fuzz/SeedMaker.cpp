// SeedMaker.cpp - orlith_fuzz_seeds DIR: writes small valid inputs for each
// fuzzer into DIR/<fuzzer>/, the start of the fuzzers' corpora: images in
// every format and layout the engine reads (the TGA through the project's
// own encoder) and the hostile ones of HostileImages.h, raw-load and blit
// requests, input scripts, resource names, tiled batches and UTF-8 text.
#include "HostileImages.h"
#include "TgaWriter.h"

#include <SDL.h>
#include <SDL_image.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// main sets this before the first put, which builds every path from it.
std::string root;

// Writes bytes by its size, so zero bytes inside a seed survive. An existing directory is fine
// because the mkdir result is ignored; if the directory could not be made, fopen fails and the run
// ends with status 1.
void put(const std::string& fuzzer, const std::string& name, const std::string& bytes) {
    const std::string dir = root + "/" + fuzzer;
    mkdir(dir.c_str(), 0755);
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        std::fprintf(stderr, "orlith_fuzz_seeds: cannot write %s/%s\n", dir.c_str(), name.c_str());
        std::exit(1);
    }
    std::fclose(f);
}

// A 6 x 4 picture with a transparent corner, in the surface's own format.
SDL_Surface* picture(Uint32 format) {
    SDL_Surface* argb = SDL_CreateRGBSurfaceWithFormat(0, 6, 4, 32, SDL_PIXELFORMAT_ARGB8888);
    // Red grows by 40 a column to 200 and green by 60 a row to 180, so both stay within their
    // byte. The pitch is in bytes, hence the division by 4 to index whole pixels.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            static_cast<Uint32*>(argb->pixels)[y * argb->pitch / 4 + x] =
                x == 0 && y == 0 ? 0x00000000u : 0xFF000000u | Uint32(x * 40) << 16 | Uint32(y * 60) << 8 | 0x80u;
    SDL_Surface* out = SDL_ConvertSurfaceFormat(argb, format, 0);
    SDL_FreeSurface(argb);
    return out;
}

// Takes ownership of the surface and frees it, which lets callers pass picture() directly. The
// memory stream cannot grow, so an image has to fit in 64 KiB.
std::string saved(SDL_Surface* surface, const char* how) {
    std::vector<char> buffer(1 << 16);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    const std::string h = how;
    if (h == "png") IMG_SavePNG_RW(surface, rw, 0);
    if (h == "jpg") IMG_SaveJPG_RW(surface, rw, 0, 90);
    if (h == "bmp") SDL_SaveBMP_RW(surface, rw, 0);
    // The write position is the encoded length. It must be read before the close, which is why the
    // savers get 0 and leave the stream open.
    const auto size = static_cast<std::size_t>(SDL_RWtell(rw));
    SDL_RWclose(rw);
    SDL_FreeSurface(surface);
    return std::string(buffer.data(), size);
}

std::string bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

std::string tga(int type, bool topOrigin, const std::string& pixels, int width, int height) {
    // The header is 18 zeroed bytes, so fields not set here stay 0. Width and height get only
    // their low bytes, which limits each side to 255.
    std::string h(18, '\0');
    h[2] = static_cast<char>(type);
    h[12] = static_cast<char>(width);
    h[14] = static_cast<char>(height);
    h[16] = 32;
    // The low bits declare 8 bits of alpha; 0x20 says the first row is the top one.
    h[17] = static_cast<char>(8 | (topOrigin ? 0x20 : 0));
    return h + pixels;
}

// Copies the value's bytes in native order, which is how the raw-load fuzzer's real() copies them
// back into a float.
template <typename T>
std::string raw(const T& value) {
    return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orlith_fuzz_seeds DIR\n");
        return 2;
    }
    root = argv[1];
    mkdir(root.c_str(), 0755);

    // ---- images
    put("image_decode", "rgba.png", saved(picture(SDL_PIXELFORMAT_ABGR8888), "png"));
    put("image_decode", "rgb.png", saved(picture(SDL_PIXELFORMAT_RGB24), "png"));
    put("image_decode", "photo.jpg", saved(picture(SDL_PIXELFORMAT_RGB24), "jpg"));
    put("image_decode", "rgb24.bmp", saved(picture(SDL_PIXELFORMAT_RGB24), "bmp"));
    put("image_decode", "argb32.bmp", saved(picture(SDL_PIXELFORMAT_ARGB8888), "bmp"));
    std::vector<Rgb> sky;
    for (int i = 0; i < 24; ++i) sky.push_back(Rgb{std::uint8_t(i < 12 ? 10 : 200), 20, std::uint8_t(i * 9)});
    put("image_decode", "background-rle.tga", bytes(encodeTgaRle(6, 4, sky)));
    const std::string red = "\x00\x00\xFF\xFF", blue = std::string("\xFF\x00\x00\x80", 4);
    put("image_decode", "raw-top.tga", tga(2, true, red + blue + red + blue, 2, 2));
    put("image_decode", "raw-bottom.tga", tga(2, false, red + blue + red + blue, 2, 2));
    put("image_decode", "rle-bottom.tga", tga(10, false, "\x81" + red + "\x01" + blue + red, 2, 2));
    // Files that declare the largest picture, or ask for minutes of work,
    // in fewer bytes than the fuzzers' longest input.
    put("image_decode", "scan-bomb.jpg", hostile::jpegScanBomb(16384, 300));
    put("image_decode", "arithmetic-16384.jpg", hostile::arithmeticJpeg(16384));
    put("image_decode", "rle4-16384.bmp", hostile::rle4Bmp(16384));
    put("image_decode", "texts.png", hostile::pngWithTexts(16, 3, 1000000));
    put("image_decode", "commented-8192.jpg", hostile::withSegment(hostile::arithmeticJpeg(8192), 0xFE, 3000));
    put("image_decode", "interlaced.png", hostile::flatRgbaPng(32, 32, true));
    put("image_decode", "progressive.jpg", hostile::photoJpeg(32, hostile::JpegScans::Progressive));
    put("image_decode", "per-component.jpg", hostile::photoJpeg(32, hostile::JpegScans::PerComponent));

    // ---- raw loads and blits: mode, then the request (see the fuzzer)
    put("texture_raw", "rgb-3x2", std::string(1, '\0') + '\0' + raw(3.0f) + raw(2.0f) + "pixels of rgb");
    put("texture_raw", "rgba-fraction", std::string(1, '\0') + '\1' + raw(2.7f) + raw(1.5f) + "rgbargba");
    put("texture_raw", "smaller-engine", std::string(1, '\x80') + "\x08\x04\x03\x02" + '\1' + raw(8.0f) +
                                             raw(4.0f) + "rgba");
    put("texture_raw", "blit", std::string(1, '\1') + "\x04\x03" + raw(1.0f) + raw(1.0f) + raw(3.0f) +
                                   raw(2.0f) + "rgbargba");
    put("texture_raw", "blit-overhang", std::string(1, '\1') + "\x04\x03" + raw(3.0f) + raw(2.0f) +
                                            raw(5.0f) + raw(4.0f) + "rgba");

    // ---- input scripts
    put("input_script", "click-and-type",
        "# click the button at (400, 300), type a name, press Return\n"
        "move 400 300\nframe 2\ndown left\nframe 3\nup left\ntext Tamblin\nkeydown Return\n"
        "frame 4\nkeyup Return\nframe 30\nclose\n");
    put("input_script", "every-command",
        "move 1.5 -2\r\ndown middle\nframe 0x10\nup 2\nwheel -3\nkeydown Left Shift\n"
        "keyup 0x2A\ntext h\xC3\xA9llo\nframe 017\nclose\n");

    // ---- resource names
    put("resource_names", "plain", "a.txt");
    put("resource_names", "nested", "sub/b.txt");
    put("resource_names", "up", "sub/../../outside/secret.txt");
    put("resource_names", "windows", "sub\\..\\..\\secret.txt");
    put("resource_names", "absolute", "/etc/hostname");

    // ---- markup files, a NUL byte between files checked in turn: the
    // cases CEGUI crashed, froze or loaded code on, in a few bytes each
    const std::string nul(1, '\0');
    put("markup_check", "look-inherits-itself",
        "<Falagard version=\"7\"><WidgetLook name=\"T/Label\" inherits=\"T/Label\"/></Falagard>");
    put("markup_check", "child-of-its-own-type",
        "<GUIScheme><FalagardMapping windowType=\"T/Label\" targetType=\"DefaultWindow\" "
        "renderer=\"Core/Default\" lookNFeel=\"T/Label\"/></GUIScheme>" + nul +
            "<Falagard><WidgetLook name=\"T/Label\"><Child type=\"T/Label\" nameSuffix=\"x\"/></WidgetLook></Falagard>");
    put("markup_check", "aliases-in-a-ring",
        "<GUIScheme><WindowAlias alias=\"A\" target=\"B\"/><WindowAlias alias=\"B\" target=\"A\"/></GUIScheme>");
    put("markup_check", "module-beside-the-data",
        "<GUIScheme><WindowRendererSet filename=\"datafiles/schemes/libEvil.so\"/>"
        "<WindowSet filename=\"CEGUICoreWindowRendererSet\"/></GUIScheme>");
    put("markup_check", "nested-windows",
        "<GUILayout><Window type=\"DefaultWindow\"><Window type=\"DefaultWindow\"><Window type=\"DefaultWindow\">"
        "<LayoutImport filename=\"c.layout\"/></Window></Window></Window></GUILayout>");
    put("markup_check", "a-long-word",
        "<GUILayout><Window type=\"T/Label\"><Property name=\"Text\" value=\"" + std::string(40, 'w') +
            " w\"/><Property name=\"Text\">" + std::string(300, 'x') + "</Property></Window></GUILayout>");
    put("markup_check", "entity-of-windows",
        "<!DOCTYPE GUILayout [<!ENTITY w \"<Window type='DefaultWindow'/><Window type='DefaultWindow'/>\">]>"
        "<GUILayout><Window type=\"DefaultWindow\">&w;&w;&w;&w;</Window></GUILayout>");
    put("markup_check", "utf-16", [] {
        const std::string text = "<Falagard><WidgetLook name=\"L\" inherits=\"L\"/></Falagard>";
        std::string wide = "\xFF\xFE";
        for (const char c : text) wide += std::string{c, '\0'};
        return wide;
    }());

    // ---- the tile split's cases, in TileSplitDifferentialFuzzer's layout
    // (its header comment); the same bytes are kept in its corpus.
    // HUDDemoIngame's background: a 64 x 64 atlas of the ring colour, the
    // 55 x 55 tile at (4, 4) split at its middle both ways, two of its
    // colours; tiled at 800 / 17.45 = 45.8333 px over 96 x 96; drawn twice.
    put("tile_split_differential", "hud-tiles-two-frames",
        bytes({60, 60, 0, 3,                    // 64 x 64 of palette 0 (the ring), 3 shapes
               0x0A, 4, 4, 54, 54,              // rectangle of palette 1 at (4, 4), 55 x 55
               0x12, 32, 4, 26, 27,             // palette 2 at (32, 4), 27 x 28
               0x12, 4, 32, 27, 26,             // palette 2 at (4, 32), 28 x 27
               4, 4, 54, 54,                    // the image: (4, 4), 55 x 55
               1,                               // two frames
               0x00, 37, 0xD5, 0x53,            // no flags; tiles of 45 + 54611 / 65536 px
               32, 0, 32, 0, 2, 2, 0, 0, 0,     // over 96 x 96, not moved, not perturbed
               0}));                            // frame 2: the same batch
    // A 32 x 32 image of a line each way inside a ring, scaled up to
    // 37.25 px, mirrored in u, tinted, moved by a fraction of a pixel, one
    // tile a hair off; then a texel changed, then five other batches.
    put("tile_split_differential", "lines-mirrored-tinted-moved-then-changed",
        bytes({28, 28, 5, 3,                    // 32 x 32 of white, 3 shapes
               0x20, 0, 15, 0, 0,               // a row of black at y 15
               0x21, 22, 0, 0, 0,               // a column of black at x 22
               0x33, 0, 0, 31, 31,              // a ring of palette 6 round it all
               0, 0, 31, 31,                    // the image: the whole texture
               2,                               // three frames
               0x0D, 29, 0x40, 0x00,            // mirrored u, fractional, tinted; 37.25 px
               26, 0x80, 16, 0x20, 3, 2,        // over 90.5 x 80.125, moved (1, 0) and
               0x5E, 0x9C, 2,                   // by (0.367, 0.609); tint palette 2
               3, 1, 0x10,                      // tile 1 moved a hair
               1, 22, 15, 6,                    // frame 2: the lines cross in palette 6 now
               2, 4, 1, 0, 2, 4, 6}));          // frame 3: five other batches, then the same
    // A 32 x 32 image of four quadrants, scaled down to 20.5 px, a tile
    // reaching 0.69 px into its neighbour (no split); forgotten; a new batch
    // of the image at 51 px with its own height of 47 px.
    put("tile_split_differential", "overlap-by-less-than-a-pixel-then-forgotten",
        bytes({28, 28, 1, 2,                    // 32 x 32 of palette 1, 2 shapes
               0x12, 16, 0, 15, 15,             // palette 2 at (16, 0), 16 x 16
               0x12, 0, 16, 15, 15,             // palette 2 at (0, 16), 16 x 16
               0, 0, 31, 31,                    // the image: the whole texture
               2,                               // three frames
               0x00, 12, 0x80, 0x00,            // 20.5 px
               32, 0, 32, 0, 2, 2,              // over 96 x 96
               4, 2, 0xB1,                      // tile 2 moved 0.69 px left
               3, 0,                            // frame 2: forgotten, the same batch
               4, 0x10, 43, 0, 0, 39, 0, 0,     // frame 3: a new batch, 51 x 47 px tiles
               30, 0, 30, 0, 2, 2, 0, 0, 0}));  // over 94 x 94

    // ---- UTF-8
    put("utf8", "words", "h\xC3\xA9llo w\xC3\xB6rld \xE2\x82\xAC \xF0\x9F\x98\x80");
    put("utf8", "ill-formed", "\xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82 \x80");
    return 0;
}

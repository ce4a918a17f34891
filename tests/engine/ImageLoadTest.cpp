// ImageLoadTest.cpp - what a load may cost and what it gives: the budget for
// one image, the scan limit of progressive JPEGs, pixels that arrive in
// bands, and TGA files decoded as SDL_image decodes them.
#include "EngineFixture.h"
#include "Engine.h"
#include "GlTexture.h"
#include "HostileImages.h"
#include "ImageDecoder.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>

#include <cstring>
#include <string>
#include <vector>

using namespace olt;

namespace {

// The engine's own texture behind a handle, or null.
GlTexture* engineTexture(oltTexture* handle) { return Engine::instance()->graphics().findTexture(handle); }

class ImageLoads : public enginetest::EngineFixture {
protected:
    void SetUp() override { ASSERT_TRUE(startEngine()); }
};

oltTexture* load(const std::string& bytes) {
    return Texture_Load(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
}

std::string le16(unsigned v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

// A TGA header; colours > 0 adds a colour map of that many entries.
std::string tgaHeader(int type, int bits, int width, int height, bool topFirst, int colours = 0,
                      int mapBits = 0) {
    return std::string(1, '\0') + static_cast<char>(colours > 0 ? 1 : 0) +
           static_cast<char>(type) + le16(0) + le16(static_cast<unsigned>(colours)) +
           static_cast<char>(mapBits) + le16(0) + le16(0) + le16(static_cast<unsigned>(width)) +
           le16(static_cast<unsigned>(height)) + static_cast<char>(bits) +
           static_cast<char>((bits == 32 ? 8 : 0) | (topFirst ? 0x20 : 0));
}

// width x height 32-bit pixels, top row first, one colour but for the last.
std::string flatTga(int width, int height, std::uint32_t argb, std::uint32_t last) {
    std::string file = tgaHeader(2, 32, width, height, true);
    const auto bgra = [](std::uint32_t c) {
        return std::string{static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                           static_cast<char>((c >> 16) & 0xFF), static_cast<char>(c >> 24)};
    };
    const std::string pixel = bgra(argb);
    for (int i = 0; i + 1 < width * height; ++i) file += pixel;
    return file + bgra(last);
}

int scans(const std::string& jpeg) {
    int n = 0;
    for (std::size_t at = jpeg.find("\xFF\xDA"); at != std::string::npos; at = jpeg.find("\xFF\xDA", at + 2)) ++n;
    return n;
}

// ---------------------------------------------------------------- budgets

TEST_F(ImageLoads, AnImagePastThePixelBudgetIsRefusedUntilTheBudgetIsRaised) {
    System_SetState(OLT_INT_IMAGE_PIXELS, 100);
    EXPECT_EQ(System_GetState(OLT_INT_IMAGE_PIXELS), 100);
    const std::string inside = flatTga(10, 10, enginetest::kRed, enginetest::kRed);
    const std::string past = flatTga(11, 10, enginetest::kRed, enginetest::kRed);
    oltTexture* t = load(inside);
    ASSERT_NE(t, nullptr);
    t->release();
    EXPECT_EQ(load(past), nullptr);
    EXPECT_NE(std::string(Texture_GetLoadError()).find("more than the budget for one image"),
              std::string::npos)
        << Texture_GetLoadError();
    System_SetState(OLT_INT_IMAGE_PIXELS, 0);  // ignored: not a budget
    EXPECT_EQ(System_GetState(OLT_INT_IMAGE_PIXELS), 100);
    System_SetState(OLT_INT_IMAGE_PIXELS, 110);
    t = load(past);
    ASSERT_NE(t, nullptr) << Texture_GetLoadError();
    t->release();
}

TEST_F(ImageLoads, TheEnvironmentOverridesTheBudgetsAProgramSet) {
    Engine_Release();
    created_ = false;
    const enginetest::ScopedEnv pixels("ORLITH_IMAGE_PIXELS", "99");
    const enginetest::ScopedEnv scans("ORLITH_JPEG_SCANS", "7");
    ASSERT_TRUE(Engine_Create(32));
    created_ = true;
    System_SetState(OLT_INT_IMAGE_PIXELS, 1000);
    ASSERT_TRUE(System_Initiate());
    EXPECT_EQ(System_GetState(OLT_INT_IMAGE_PIXELS), 99);
    EXPECT_EQ(System_GetState(OLT_INT_JPEG_SCANS), 7);
    EXPECT_EQ(load(flatTga(10, 10, enginetest::kRed, enginetest::kRed)), nullptr);
}

// Three windows of 16000 pixels took 6.1 GB in render targets; a font of
// size 2000 glyph pages of 1 GiB each. Every texture together stays within
// the budget, and a refusal says why without a line of the engine's own:
// whoever asked says it once.
TEST_F(ImageLoads, TexturesTogetherStayWithinTheMemoryBudget) {
    System_SetState(OLT_INT_TEXTURE_MEMORY_MB, 1);
    oltTexture* half = Texture_Create(512, 256);
    oltTexture* otherHalf = Texture_Create(512, 256);
    ASSERT_NE(half, nullptr);
    ASSERT_NE(otherHalf, nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Texture_Create(1, 1), nullptr);
    EXPECT_EQ(std::string(Texture_GetLoadError()),
              "a texture of 1 x 1 (0 MiB) would take the textures to 1 MiB, past their budget of "
              "1 MiB (OLT_INT_TEXTURE_MEMORY_MB, ORLITH_TEXTURE_MEMORY_MB)");
    EXPECT_EQ(Texture_CreateRenderTarget(16, 16, false, false), nullptr);
    EXPECT_EQ(load(flatTga(16, 16, enginetest::kRed, enginetest::kRed)), nullptr);
    EXPECT_NE(std::string(Texture_GetLoadError()).find("past their budget"), std::string::npos);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    half->release();
    oltTexture* small = Texture_Create(1, 1);
    ASSERT_NE(small, nullptr) << "a released texture gives its memory back";
    EXPECT_STREQ(Texture_GetLoadError(), "");
    small->release();
    otherHalf->release();
}

// libpng inflated every compressed text chunk, up to 8 MB each, and kept
// them all: 999 in a 64 x 64 picture took 37 s and 7.6 GB. They are
// skipped unread; the picture loads.
TEST_F(ImageLoads, APngsTextChunksCostNoInflating) {
    const std::string png = hostile::pngWithTexts(64, 20);
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    oltTexture* t = load(png);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ASSERT_NE(t, nullptr) << Texture_GetLoadError();
    EXPECT_EQ(enginetest::readTexture(t).at(63, 63), 0xFFFF0000u);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
    t->release();
}

// What the codings that hold the whole picture may have: a quarter of the
// budget for one image, which moves with it.
TEST_F(ImageLoads, WholePictureCodingsHaveAQuarterOfTheImageBudget) {
    System_SetState(OLT_INT_IMAGE_PIXELS, 4 * 300 * 300);
    const std::string atShare = hostile::flatRgbaPng(300, 300, true);
    const std::string pastShare = hostile::flatRgbaPng(300, 301, true);
    oltTexture* t = load(atShare);
    ASSERT_NE(t, nullptr) << Texture_GetLoadError();
    t->release();
    EXPECT_EQ(load(pastShare), nullptr);
    EXPECT_NE(std::string(Texture_GetLoadError()).find("(0.1 million pixels, a quarter of OLT_INT_IMAGE_PIXELS"),
              std::string::npos)
        << Texture_GetLoadError();
    t = load(hostile::flatRgbaPng(300, 301, false));
    ASSERT_NE(t, nullptr) << "a plain PNG has the whole budget: " << Texture_GetLoadError();
    t->release();
    EXPECT_EQ(load(hostile::photoJpeg(304, hostile::JpegScans::Progressive)), nullptr);
    t = load(hostile::photoJpeg(296, hostile::JpegScans::Progressive));
    ASSERT_NE(t, nullptr) << Texture_GetLoadError();
    t->release();
}

// libjpeg only warns about a scan that repeats another and decodes each one
// over the whole picture: 20,000 of them made a 240 KB file load for 82 s.
TEST_F(ImageLoads, AProgressiveJpegStopsAtItsScanLimit) {
    const int limit = System_GetState(OLT_INT_JPEG_SCANS);
    const std::string progression = hostile::jpegScanBomb(64, 0);
    const int own = scans(progression);
    ASSERT_LT(own, limit);
    const std::string atLimit = hostile::jpegScanBomb(64, limit - own);
    const std::string pastLimit = hostile::jpegScanBomb(64, limit - own + 1);
    ASSERT_EQ(scans(pastLimit), limit + 1);

    oltTexture* t = load(atLimit);
    ASSERT_NE(t, nullptr) << Texture_GetLoadError();
    t->release();
    EXPECT_EQ(load(pastLimit), nullptr);
    EXPECT_NE(std::string(Texture_GetLoadError()).find("more than " + std::to_string(limit) + " scans"),
              std::string::npos)
        << Texture_GetLoadError();
    EXPECT_EQ(load(hostile::jpegScanBomb(256, 200)), nullptr);

    System_SetState(OLT_INT_JPEG_SCANS, limit + 1);
    t = load(pastLimit);
    ASSERT_NE(t, nullptr) << Texture_GetLoadError();
    t->release();
}

// ---------------------------------------------------------------- bands

struct BandCase {
    const char* name;
    std::string (*bytes)(std::uint32_t last);
};

class Bands : public ImageLoads, public ::testing::WithParamInterface<BandCase> {};

// A load goes to the texture a band of rows at a time; what the engine knows
// of the texels (all opaque, equal neighbours) must be what one upload of
// the whole picture would have told it, across the bands' edges too.
TEST_P(Bands, TellTheTextureWhatOneUploadWould) {
    const int width = 300, height = 2000;  // a band is under 900 rows of 300
    ASSERT_GT(height, 2 * bandRows(width));
    for (const bool translucentLast : {false, true}) {
        const std::uint32_t last = translucentLast ? 0x80FF0000u : enginetest::kRed;
        auto* t = engineTexture(load(GetParam().bytes(last)));
        ASSERT_NE(t, nullptr) << Texture_GetLoadError();
        EXPECT_EQ(t->opaque(), !translucentLast);
        EXPECT_EQ(t->sameAlongColumns(0, 0, width - 1, height - 1), !translucentLast);
        EXPECT_TRUE(t->sameAlongColumns(0, 0, width - 1, height - 2));
        EXPECT_TRUE(t->sameAlongRows(0, 0, width - 1, height - 2));
        const enginetest::Pixels p = enginetest::readTexture(t->handle());
        EXPECT_EQ(p.at(0, 0), enginetest::kRed);
        EXPECT_EQ(p.at(width - 1, height - 1), last);
        t->release();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Bands,
    ::testing::Values(
        BandCase{"Tga", [](std::uint32_t last) { return flatTga(300, 2000, enginetest::kRed, last); }},
        BandCase{"Png", [](std::uint32_t last) { return hostile::flatRgbaPng(300, 2000, false, last); }},
        BandCase{"InterlacedPng",
                 [](std::uint32_t last) { return hostile::flatRgbaPng(300, 2000, true, last); }}),
    enginetest::CaseName());

// ---------------------------------------------------------------- TGA as SDL_image reads it

struct TgaCase {
    const char* name;
    int type;     // 1, 2, 3 or their run-length forms 9, 10, 11
    int bits;     // a pixel's
    int mapBits;  // a colour map entry's, for types 1 and 9
    bool topFirst;
};

class TgaLikeSdlImage : public ImageLoads, public ::testing::WithParamInterface<TgaCase> {};

// A 37 x 23 picture of few colours, so that runs form, and rows that runs
// and literal packets cross (SDL_image lets them run on into the next row).
std::string tgaFile(const TgaCase& c) {
    const int width = 37, height = 23, colours = 24;
    const bool indexed = c.type == 1 || c.type == 9;
    std::string file = tgaHeader(c.type, c.bits, width, height, c.topFirst, indexed ? colours : 0,
                                 c.mapBits);
    unsigned seed = 1437;
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 16; };
    if (indexed) {
        for (int i = 0; i < colours; ++i) {
            const unsigned v = next();
            if (c.mapBits <= 16) {
                file += le16(v & 0xFFFF);
            } else {
                file += std::string{static_cast<char>(v), static_cast<char>(v >> 3),
                                    static_cast<char>(v >> 7)};
                // some entries clear, so that the last of them is the key
                if (c.mapBits == 32) file += static_cast<char>(i % 7 == 3 ? 0x10 : 0xF0);
            }
        }
    }
    const int pixelBytes = (c.bits + 7) / 8;
    std::vector<std::string> pixels;
    for (int i = 0; i < width * height; ++i) {
        const unsigned v = next();
        std::string p;
        if (indexed) {
            p = std::string(1, static_cast<char>(v % colours));
        } else {
            for (int b = 0; b < pixelBytes; ++b) p += static_cast<char>((v % 5) * 60 + b * 7);
        }
        // runs of equal pixels now and then
        const int repeat = v % 11 == 0 ? static_cast<int>(v % 60) : 1;
        for (int r = 0; r < repeat && static_cast<int>(pixels.size()) < width * height; ++r) pixels.push_back(p);
    }
    pixels.resize(static_cast<std::size_t>(width * height), pixels.back());
    if (c.type < 9) {
        for (const std::string& p : pixels) file += p;
        return file;
    }
    for (std::size_t i = 0; i < pixels.size();) {
        std::size_t run = 1;
        while (i + run < pixels.size() && run < 128 && pixels[i + run] == pixels[i]) ++run;
        if (run > 1) {
            file += static_cast<char>(0x80 | (run - 1));
            file += pixels[i];
        } else {
            std::size_t literal = 1;
            while (i + literal < pixels.size() && literal < 128 &&
                   (i + literal + 1 >= pixels.size() || pixels[i + literal] != pixels[i + literal + 1]))
                ++literal;
            file += static_cast<char>(literal - 1);
            for (std::size_t k = 0; k < literal; ++k) file += pixels[i + k];
            run = literal;
        }
        i += run;
    }
    return file;
}

TEST_P(TgaLikeSdlImage, GivesSdlImagesPixels) {
    const std::string file = tgaFile(GetParam());
    SDL_RWops* rw = SDL_RWFromConstMem(file.data(), static_cast<int>(file.size()));
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, "TGA");
    ASSERT_NE(decoded, nullptr) << SDL_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    ASSERT_NE(argb, nullptr);
    oltTexture* t = load(file);
    ASSERT_NE(t, nullptr) << Texture_GetLoadError();
    const enginetest::Pixels p = enginetest::readTexture(t);
    t->release();
    ASSERT_EQ(p.width, argb->w);
    ASSERT_EQ(p.height, argb->h);
    int differing = 0;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t want =
                static_cast<const std::uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x];
            if (p.at(x, y) != want && differing++ < 3) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << enginetest::hex(p.at(x, y))
                              << ", SDL_image gives " << enginetest::hex(want);
            }
        }
    }
    SDL_FreeSurface(argb);
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, TgaLikeSdlImage,
    ::testing::Values(TgaCase{"Rgb15", 2, 15, 0, true}, TgaCase{"Rgb16BottomFirst", 2, 16, 0, false},
                      TgaCase{"Rgb24", 2, 24, 0, true}, TgaCase{"Rgb24BottomFirst", 2, 24, 0, false},
                      TgaCase{"Rgba32BottomFirst", 2, 32, 0, false},
                      TgaCase{"RleRgb16", 10, 16, 0, true},
                      TgaCase{"RleRgb24BottomFirst", 10, 24, 0, false},
                      TgaCase{"RleRgba32", 10, 32, 0, true},
                      TgaCase{"RleRgba32BottomFirst", 10, 32, 0, false},
                      TgaCase{"MappedBy16", 1, 8, 16, true},
                      TgaCase{"MappedBy24BottomFirst", 1, 8, 24, false},
                      TgaCase{"MappedBy32WithAClearEntry", 1, 8, 32, true},
                      TgaCase{"RleMappedBy32BottomFirst", 9, 8, 32, false},
                      TgaCase{"Grey", 3, 8, 0, true}, TgaCase{"RleGreyBottomFirst", 11, 8, 0, false}),
    enginetest::CaseName());

}  // namespace

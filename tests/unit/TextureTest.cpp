// TextureTest.cpp - OrlithTexture: cached sizes, raw, encoded and file loads,
// blits, adopting engine textures, and each failure with its message and line.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>

#include <CEGUI/ImageCodec.h>
#include <CEGUI/System.h>

#include <cmath>
#include <cstring>
#include <stdexcept>

using CEGUI::OrlithTexture;
using CEGUI::Rectf;
using CEGUI::Sizef;
using CEGUI::Texture;
using CEGUI::Vector2f;
using Log = std::vector<std::string>;

namespace {

using TextureTest = unit::UnitTest;

// A buffer allocated at exactly its size, so AddressSanitizer sees any
// read past its end.
std::unique_ptr<std::uint8_t[]> exactCopy(const std::vector<std::uint8_t>& bytes) {
    std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[bytes.size()]);
    // The guard matters because data() of an empty vector may be null, and memcpy must not be
    // given a null pointer even for zero bytes.
    if (!bytes.empty()) std::memcpy(out.get(), bytes.data(), bytes.size());
    return out;
}

// The queued size is texture width and height, then image data width and height. A 200 by 150
// picture in a 256 by 256 texture therefore scales by 1/256 on both axes, not by 1/200 and 1/150.
TEST_F(TextureTest, CachesTheEngineTextureSizesAndScalesTexelsByTheWholeTexture) {
    engine.queueTextureSize({256, 256, 200, 150});
    OrlithTexture texture("pic", Sizef(200, 150));
    EXPECT_EQ(engine.logOf({"Texture_"}), Log{"Texture_Create(200, 150)"});
    EXPECT_EQ(texture.getName(), "pic");
    EXPECT_EQ(texture.getSize(), Sizef(256, 256));
    EXPECT_EQ(texture.getOriginalDataSize(), Sizef(200, 150));
    EXPECT_EQ(texture.getTexelScaling(), Vector2f(1.0f / 256, 1.0f / 256));

    // The constructor's own calls are dropped here, so the unfiltered log below shows whatever the
    // getters alone caused, size queries included.
    engine.clearLog();
    texture.getSize();
    texture.getOriginalDataSize();
    texture.getTexelScaling();
    EXPECT_TRUE(engine.log().empty()) << "getters must not ask the engine";
}

// The fraction is cut off, not rounded: 100.7 becomes 100, where rounding would ask for 101.
TEST_F(TextureTest, SizeConstructorTruncatesTheRequest) {
    OrlithTexture texture("t", Sizef(100.7f, 50.2f));
    EXPECT_EQ(engine.logOf({"Texture_"}), Log{"Texture_Create(100, 50)"});
}

// The number passed last to expectTextureError is the line the exception must report, so moving
// the throwing statement within its source means updating the number here.
TEST_F(TextureTest, SizeConstructorThrowsWhenTheEngineRefuses) {
    engine.failNext("Texture_Create");
    unit::expectTextureError([] { OrlithTexture texture("t", Sizef(64, 64)); },
                             "OrlithTexture - Failed to create texture of specified size.", 36);
}

// With no sizes to divide by, the scaling must come out as zero rather than as the infinity that 1
// / 0 would give.
TEST_F(TextureTest, EmptyTextureHoldsNothingAndReportsZeroSizes) {
    OrlithTexture texture("t");
    EXPECT_EQ(texture.getOrlithTexture(), nullptr);
    EXPECT_EQ(texture.getSize(), Sizef(0, 0));
    EXPECT_EQ(texture.getOriginalDataSize(), Sizef(0, 0));
    EXPECT_EQ(texture.getTexelScaling(), Vector2f(0, 0));
}

// Each texture lives in its own block, so its destructor has run before the log is read. The
// second one never held an engine texture and must get through destruction without one.
TEST_F(TextureTest, DestructionReleasesTheHeldEngineTextureOnce) {
    { OrlithTexture texture("t", Sizef(4, 4)); }
    { OrlithTexture empty("e"); }
    EXPECT_EQ(engine.logOf({"tex#1.release"}), Log{"tex#1.release()"});
    EXPECT_EQ(engine.liveTextures(), 0);
}

// ---- raw pixels

struct RawCase {
    const char* name;
    Texture::PixelFormat format;
    // Packed pixels, red first, three bytes each for PF_RGB and four for PF_RGBA. Give exactly as
    // many as the load should need: the test copies them into a buffer of that length so that an
    // overrun can be detected.
    std::vector<std::uint8_t> bytes;
    Sizef size;
    rec::TextureSize engineSize;  // what the engine hands out
    const char* create;           // the Texture_Create call expected
    // Indexed as [row][column], each value being 0xAARRGGBB. The test reads it without a bounds
    // check, so it needs at least engineSize.dataHeight rows of engineSize.dataWidth values,
    // including the pixels expected to stay zero.
    std::vector<std::vector<std::uint32_t>> pixels;  // the engine's image data afterwards
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of a dump of the struct's bytes.
void PrintTo(const RawCase& c, std::ostream* os) { *os << c.name; }

class RawLoadTest : public unit::UnitTest, public ::testing::WithParamInterface<RawCase> {};

// The load should create the texture, lock it whole, convert into it and unlock it. RGB bytes 10
// 20 30 (hex) become FF102030, the missing alpha counting as opaque, while RGBA 10 20 30 40
// becomes 40102030 with alpha moved to the top byte.
TEST_P(RawLoadTest, ConvertsToArgbInsideBothBuffers) {
    const RawCase& c = GetParam();
    // This has to come before the load, whose Texture_Create takes the queued size. Constructing a
    // texture from a name alone creates nothing in the engine and so does not use it up.
    engine.queueTextureSize(c.engineSize);
    const auto source = exactCopy(c.bytes);
    OrlithTexture texture("t");
    texture.loadFromMemory(source.get(), c.size, c.format);

    EXPECT_EQ(engine.logOf({"Texture_Create", "tex#1.lock", "tex#1.unlock"}),
              (Log{c.create, "tex#1.lock(false, 0, 0, 0, 0)", "tex#1.unlock()"}));
    const rec::RecordedTexture* engineTexture = engine.lastTexture();
    // An assertion rather than an expectation, so that a load that left the wrong texture or none
    // stops the test before the loop reads pixels through the pointer.
    ASSERT_EQ(texture.getOrlithTexture(), engineTexture);
    // The loop covers the engine's image size, not the size asked for. In the 5 by 3 case it thus
    // also visits the two columns and the one row outside the 3 by 2 picture, where a stray write
    // would show.
    for (int y = 0; y < c.engineSize.dataHeight; ++y)
        for (int x = 0; x < c.engineSize.dataWidth; ++x)
            EXPECT_EQ(engineTexture->pixel(x, y), c.pixels[std::size_t(y)][std::size_t(x)])
                << "pixel " << x << ", " << y;
}

// In the last case the engine's image is 2 by 1 although 3 by 2 was asked for, so the copy must be
// clipped to the image: the first two pixels of the first row land, and bytes 7 to 18 are dropped.
INSTANTIATE_TEST_SUITE_P(
    Formats, RawLoadTest,
    ::testing::Values(
        RawCase{"Rgb", Texture::PF_RGB, {0x10, 0x20, 0x30}, Sizef(1, 1), {1, 1, 1, 1},
                "Texture_Create(1, 1)", {{0xFF102030}}},
        RawCase{"Rgba", Texture::PF_RGBA, {0x10, 0x20, 0x30, 0x40}, Sizef(1, 1), {1, 1, 1, 1},
                "Texture_Create(1, 1)", {{0x40102030}}},
        // Source rows are packed; destination rows lie the image data width
        // apart, and nothing right of the image or below it is written.
        RawCase{"RowPitchWiderThanTheImage", Texture::PF_RGB,
                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, Sizef(3, 2),
                {8, 4, 5, 3}, "Texture_Create(3, 2)",
                {{0xFF010203, 0xFF040506, 0xFF070809, 0, 0},
                 {0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112, 0, 0},
                 {0, 0, 0, 0, 0}}},
        // 2.7 by 1.5 is two whole pixels of one row, in the buffer and in
        // the engine texture.
        RawCase{"FractionalSizeIsWholePixels", Texture::PF_RGBA,
                {1, 2, 3, 4, 5, 6, 7, 8}, Sizef(2.7f, 1.5f), {2, 1, 2, 1},
                "Texture_Create(2, 1)", {{0x04010203, 0x08050607}}},
        RawCase{"EngineImageSmallerThanAsked", Texture::PF_RGB,
                {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}, Sizef(3, 2),
                {4, 4, 2, 1}, "Texture_Create(3, 2)", {{0xFF010203, 0xFF040506}}}),
    unit::caseName<RawCase>);

class UnsupportedFormatTest : public unit::UnitTest,
                              public ::testing::WithParamInterface<Texture::PixelFormat> {};

// The texture starts out holding a 2 by 2 engine texture so that there is something to lose. An
// empty, unfiltered log then proves that the format is checked before anything is released,
// created or queried.
TEST_P(UnsupportedFormatTest, IsRefusedBeforeTheHeldTextureIsReleased) {
    OrlithTexture texture("t", Sizef(2, 2));
    EXPECT_FALSE(texture.isPixelFormatSupported(GetParam()));
    const std::uint8_t pixel[2] = {0, 0};
    engine.clearLog();
    unit::expectTextureError(
        [&] { texture.loadFromMemory(pixel, Sizef(1, 1), GetParam()); },
        "OrlithTexture::loadFromMemory - Unsupported pixel format.", 106);
    EXPECT_TRUE(engine.log().empty());
    EXPECT_EQ(texture.getOrlithTexture(), engine.texture(1));
}

// A format that gains a conversion has to leave this list and join
// SupportsExactlyTheFormatsItConverts, which holds the accepted half.
INSTANTIATE_TEST_SUITE_P(Formats, UnsupportedFormatTest,
                         ::testing::Values(Texture::PF_RGBA_4444, Texture::PF_RGB_565,
                                           Texture::PF_PVRTC2, Texture::PF_PVRTC4,
                                           Texture::PF_RGB_DXT1, Texture::PF_RGBA_DXT1,
                                           Texture::PF_RGBA_DXT3, Texture::PF_RGBA_DXT5));

TEST_F(TextureTest, SupportsExactlyTheFormatsItConverts) {
    OrlithTexture texture("t");
    EXPECT_TRUE(texture.isPixelFormatSupported(Texture::PF_RGB));
    EXPECT_TRUE(texture.isPixelFormatSupported(Texture::PF_RGBA));
}

// A raw load lets the old texture go first, the reverse of a render target's resize, which makes
// the new one before releasing the old. The price is that a failed load leaves no texture at all,
// as the next test shows.
TEST_F(TextureTest, RawLoadReleasesTheHeldTextureBeforeMakingTheNext) {
    OrlithTexture texture("t", Sizef(8, 8));
    const std::uint8_t pixel[3] = {1, 2, 3};
    texture.loadFromMemory(pixel, Sizef(1, 1), Texture::PF_RGB);
    EXPECT_EQ(engine.logOf({"tex#1.release", "Texture_Create"}),
              (Log{"Texture_Create(8, 8)", "tex#1.release()", "Texture_Create(1, 1)"}));
    EXPECT_EQ(texture.getOrlithTexture(), engine.texture(2));
    EXPECT_EQ(texture.getSize(), Sizef(1, 1));
}

TEST_F(TextureTest, RawLoadThrowsWhenTheEngineCannotMakeTheTexture) {
    OrlithTexture texture("t", Sizef(8, 8));
    // Armed after the constructor, because that calls Texture_Create too and would use up the
    // failure.
    engine.failNext("Texture_Create");
    const std::uint8_t pixel[3] = {1, 2, 3};
    unit::expectTextureError(
        [&] { texture.loadFromMemory(pixel, Sizef(1, 1), Texture::PF_RGB); },
        "OrlithTexture::loadFromMemory - Failed to create texture of specified size.", 112);
    EXPECT_EQ(texture.getOrlithTexture(), nullptr);
    EXPECT_EQ(engine.texture(1)->releases(), 1);
    // With the old texture released and no new one made, nothing may be locked; a lock on tex#1
    // would write into a texture already given up.
    EXPECT_EQ(engine.count("tex#1.lock"), 0u);
}

// Here the new texture exists when the failure comes, so it must be released before the exception
// leaves, or it would leak. The queued sizes differ from the 1 by 1 request, which shows that the
// cached values were read from the engine.
TEST_F(TextureTest, RawLoadThrowsAndHoldsNoneWhenTheLockFails) {
    OrlithTexture texture("t");
    engine.queueTextureSize({8, 8, 6, 5});
    engine.failNext("lock");
    const std::uint8_t pixel[3] = {1, 2, 3};
    unit::expectTextureError(
        [&] { texture.loadFromMemory(pixel, Sizef(1, 1), Texture::PF_RGB); },
        "OrlithTexture::loadFromMemory failed: IDirect3DTexture9::LockRect failed.", 117);
    EXPECT_EQ(texture.getOrlithTexture(), nullptr);
    EXPECT_EQ(engine.texture(1)->releases(), 1);
    EXPECT_EQ(texture.getSize(), Sizef(8, 8)) << "sizes read before the lock stay";
    EXPECT_EQ(texture.getOriginalDataSize(), Sizef(6, 5));
}

// ---- encoded images

TEST_F(TextureTest, EncodedLoadHasTheEngineDecodeTheBytes) {
    OrlithTexture texture("t");
    const std::string png = unit::pngHeader(64, 32);
    texture.loadFromMemory(png.data(), static_cast<std::uint32_t>(png.size()));
    const auto loads = engine.callsNamed("Texture_Load");
    ASSERT_EQ(loads.size(), 1u);
    EXPECT_EQ(loads[0]->str(), "Texture_Load(0, 32)");
    // The engine gets the caller's own pointer, so the encoded bytes pass through without a copy
    // in between.
    EXPECT_EQ(loads[0]->pointer, png.data());
    EXPECT_EQ(texture.getOrlithTexture(), engine.texture(1));
    EXPECT_EQ(texture.getSize(), Sizef(64, 32));
    EXPECT_EQ(texture.getTexelScaling(), Vector2f(1.0f / 64, 1.0f / 32));
}

// The old texture is released even though decoding then fails. Its sizes outlive it, so a nonzero
// getSize() does not mean that an engine texture is held; getOrlithTexture() tells that.
TEST_F(TextureTest, UndecodableBytesThrowAndLeaveNoEngineTexture) {
    OrlithTexture texture("t", Sizef(16, 8));
    const std::string junk = "not an image";
    unit::expectTextureError(
        [&] { texture.loadFromMemory(junk.data(), static_cast<std::uint32_t>(junk.size())); },
        "OrlithTexture::loadFromMemory - Failed! not an image the recording engine reads.", 169);
    EXPECT_EQ(texture.getOrlithTexture(), nullptr);
    EXPECT_EQ(engine.texture(1)->releases(), 1);
    EXPECT_EQ(texture.getSize(), Sizef(16, 8)) << "cached sizes stay as they were";
}

// ---- adopting engine textures

TEST_F(TextureTest, SetOrlithTextureAdoptsAndLetsGoWithoutReleasing) {
    OrlithTexture texture("t");
    engine.queueTextureSize({128, 64, 100, 50});
    olt::oltTexture* const engineTexture = olt::Texture_CreateRenderTarget(128, 64, false, true);

    texture.setOrlithTexture(engineTexture);
    EXPECT_EQ(texture.getOrlithTexture(), engineTexture);
    EXPECT_EQ(texture.getSize(), Sizef(128, 64));
    EXPECT_EQ(texture.getOriginalDataSize(), Sizef(100, 50));

    texture.setOrlithTexture(nullptr);
    EXPECT_EQ(texture.getOrlithTexture(), nullptr);
    EXPECT_EQ(engine.texture(1)->releases(), 0);
    EXPECT_EQ(texture.getSize(), Sizef(128, 64)) << "sizes of the last texture stay";

    engine.clearLog();
    texture.setOrlithTexture(nullptr);  // holding none: nothing happens
    EXPECT_TRUE(engine.log().empty());
    engineTexture->release();
}

// Handed over, the engine texture is the CEGUI texture's: the engine knows
// it as its holder (and refuses the giver's release meanwhile), and it goes
// once, with the texture; given back first, it is the giver's again.
TEST_F(TextureTest, AnAdoptedTextureIsReleasedWithItsHolderOnly) {
    // The engine numbers textures in order of creation, so kept is tex#1 and givenBack is tex#2 in
    // the checks below.
    olt::oltTexture* const kept = olt::Texture_Create(4, 4);
    olt::oltTexture* const givenBack = olt::Texture_Create(4, 4);
    {
        OrlithTexture holder("ship");
        holder.setOrlithTexture(kept);
        EXPECT_EQ(engine.texture(1)->holder(), "the CEGUI texture 'ship' (OrlithTexture::setOrlithTexture)");
        kept->release();  // the game's own release: refused
        EXPECT_EQ(engine.texture(1)->refusedReleases(), 1);
        EXPECT_EQ(engine.texture(1)->releases(), 0);

        OrlithTexture lender("lent");
        lender.setOrlithTexture(givenBack);
        lender.setOrlithTexture(nullptr);
        EXPECT_EQ(engine.texture(2)->holder(), "");
        // Cleared as the last step of the block, so that the log read afterwards holds what the
        // two destructors did. The lender goes first and holds nothing by then.
        engine.clearLog();
    }
    EXPECT_EQ(engine.logOf({"tex#1"}), (Log{"tex#1.setHolder(null)", "tex#1.release()"}))
        << "the holder lets go of it before it releases it";
    EXPECT_EQ(engine.texture(1)->releases(), 1);
    EXPECT_EQ(engine.texture(2)->releases(), 0) << "given back, it is the giver's";
    givenBack->release();
}

// A second texture is refused, not swapped in, so the one already held cannot be lost without a
// release. Ownership of the offered texture passes only on success, and the test therefore
// releases it itself.
TEST_F(TextureTest, SetOrlithTextureRefusesASecondTexture) {
    OrlithTexture texture("t", Sizef(4, 4));
    olt::oltTexture* const other = olt::Texture_Create(8, 8);
    unit::expectTextureError([&] { texture.setOrlithTexture(other); },
                             "OrlithTexture::setOrlithTexture - Texture has already exists!", 50);
    EXPECT_EQ(texture.getOrlithTexture(), engine.texture(1));
    EXPECT_EQ(engine.texture(2)->releases(), 0) << "the caller still owns what it offered";
    other->release();
}

// ---- blits

TEST_F(TextureTest, BlitFromMemoryWritesOnlyThePartOfTheAreaOnTheImage) {
    // The first area is two pixels wide and one high, starting at column 1 of row 1, so bytes 1 2
    // 3 4 become 04010203 there. The second starts at column 3 of row 2, the image's last pixel,
    // where 9 10 11 12 become 0C090A0B.
    OrlithTexture texture("t", Sizef(4, 3));
    const auto inside = exactCopy({1, 2, 3, 4, 5, 6, 7, 8});
    texture.blitFromMemory(inside.get(), Rectf(1, 1, 3, 2));
    // 2 by 2 pixels hanging over the bottom right corner: only the first lands.
    const auto overhang = exactCopy({9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    texture.blitFromMemory(overhang.get(), Rectf(3, 2, 5, 4));

    const std::vector<std::vector<std::uint32_t>> expected = {
        {0, 0, 0, 0}, {0, 0x04010203, 0x08050607, 0}, {0, 0, 0, 0x0C090A0B}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(engine.texture(1)->pixel(x, y), expected[std::size_t(y)][std::size_t(x)])
                << "pixel " << x << ", " << y;
    // One unlock per blit: clipping the area must not skip the unlock.
    EXPECT_EQ(engine.count("tex#1.unlock"), 2u);
}

// Sizes and areas outside int's range are clamped before they become ints:
// the conversion itself was undefined behaviour (UBSan's float-cast-overflow).
TEST_F(TextureTest, OutOfRangeSizesAreClampedBeforeTheyBecomeInts) {
    unit::expectTextureError([] { OrlithTexture texture("t", Sizef(1e30f, -3e9f)); },
                             "OrlithTexture - Failed to create texture of specified size.", 36);
    OrlithTexture texture("t", Sizef(4, 3));
    const std::uint8_t pixel[4] = {1, 2, 3, 4};
    unit::expectTextureError(
        [&] { texture.loadFromMemory(pixel, Sizef(3e9f, std::nanf("")), Texture::PF_RGBA); },
        "OrlithTexture::loadFromMemory - Failed to create texture of specified size.", 112);
    // The three requests in order: 1e30 clamps to the largest int and -3e9 to the smallest, 4 by 3
    // passes unchanged, and 3e9 clamps again while not-a-number becomes 0.
    EXPECT_EQ(engine.logOf({"Texture_Create"}),
              (Log{"Texture_Create(2147483647, -2147483648)", "Texture_Create(4, 3)",
                   "Texture_Create(2147483647, 0)"}));

    OrlithTexture blitted("b", Sizef(4, 3));
    engine.clearLog();
    // In the second area both horizontal edges clamp to the same int, leaving no width. In the
    // third the left edge fits an int and the right one clamps to 2147483647, both far beyond a 4
    // pixel wide image.
    for (const Rectf& area : {Rectf(-1e10f, -1e10f, 4, 3), Rectf(1e30f, 0, 1e30f, 1),
                              Rectf(2147483500.0f, 0, 3e9f, 1)})
        blitted.blitFromMemory(pixel, area);  // each lies off the image: nothing is read
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(engine.lastTexture()->pixel(x, y), 0u);
}

// Unlike loadFromMemory, a blit does not create a texture. It needs one to write into and must say
// so instead of locking a null pointer.
TEST_F(TextureTest, BlitFromMemoryNeedsAnEngineTexture) {
    OrlithTexture texture("t");
    const std::uint8_t pixel[4] = {};
    unit::expectTextureError([&] { texture.blitFromMemory(pixel, Rectf(0, 0, 1, 1)); },
                             "OrlithTexture::blitFromMemory - Texture holds no image.", 190);
}

TEST_F(TextureTest, BlitToMemoryIsNotOfferedAndWritesNothing) {
    OrlithTexture texture("t", Sizef(2, 2));
    std::uint8_t buffer[16];
    // The 16 bytes are what a 2 by 2 image of four-byte pixels would fill. The pattern is nonzero
    // so that even a write of zeros would be noticed.
    std::memset(buffer, 0xAB, sizeof buffer);
    unit::expectTextureError([&] { texture.blitToMemory(buffer); },
                             "OrlithTexture::saveToMemory - Unimplemented!", 176);
    for (std::uint8_t b : buffer) EXPECT_EQ(b, 0xAB);
}

// ---- files

TEST_F(TextureTest, LoadFromFileWithoutASystemThrowsBeforeReadingAnything) {
    OrlithTexture texture("t");
    unit::expectTextureError(
        [&] { texture.loadFromFile("pic.png", ""); },
        "OrlithTexture::loadFromFile - CEGUI::System object has not been created!", 83);
    EXPECT_TRUE(engine.logOf({"Resource_", "Texture_"}).empty());
}

class NullCodec : public CEGUI::ImageCodec {
public:
    // The name given to the base class is what the error message must quote, so it has to match
    // the text expected in the test using this codec.
    NullCodec() : ImageCodec("NullCodec") {}
    Texture* load(const CEGUI::RawDataContainer&, Texture*) override { return nullptr; }
};

// It throws std::runtime_error, a type distinct from the std::logic_error of StubbornProvider, so
// a test can tell whose failure reached the caller.
class ThrowingCodec : public CEGUI::ImageCodec {
public:
    ThrowingCodec() : ImageCodec("ThrowingCodec") {}
    Texture* load(const CEGUI::RawDataContainer&, Texture*) override {
        throw std::runtime_error("codec failed");
    }
};

using TextureFileTest = unit::SystemTest;

// Resource_Free comes before Texture_Load, so the decoding works on the provider's copy, not on
// memory the engine has already taken back.
TEST_F(TextureFileTest, LoadsThroughTheProviderAndCodecAndHandsTheDataBack) {
    engine.serveFile("pic.png", unit::pngHeader(64, 32));
    engine.clearLog();
    OrlithTexture texture("t", "pic.png", "");
    // The engine's data goes back as soon as the provider has its copy.
    EXPECT_EQ(engine.logOf({"Resource_", "Texture_"}),
              (Log{"Resource_Load(\"pic.png\")", "Resource_Free()", "Texture_Load(0, 32)"}));
    EXPECT_EQ(texture.getSize(), Sizef(64, 32));
    EXPECT_EQ(engine.liveResources(), 0u);
}

TEST_F(TextureFileTest, ACodecThatReturnsNullIsReportedWithItsNameAndTheFile) {
    NullCodec nullCodec;
    useCodec(&nullCodec);
    engine.serveFile("pic.png", unit::pngHeader(64, 32));
    OrlithTexture texture("t");
    unit::expectTextureError(
        [&] { texture.loadFromFile("pic.png", "group"); },
        "OrlithTexture::loadFromFile - NullCodec failed to load image 'pic.png'.", 99);
    EXPECT_EQ(engine.liveResources(), 0u);
    // The codec is a local and dies when the test body ends, before TearDown runs, so the System
    // using it has to be destroyed first.
    CEGUI::System::destroy();
}

TEST_F(TextureFileTest, AThrowingCodecPassesThroughAfterTheDataIsHandedBack) {
    ThrowingCodec throwingCodec;
    useCodec(&throwingCodec);
    engine.serveFile("pic.png", unit::pngHeader(64, 32));
    // The constructor itself throws, so no destructor runs for this object; the file data must be
    // handed back on the way out.
    EXPECT_THROW(OrlithTexture("t", "pic.png", ""), std::runtime_error);
    EXPECT_EQ(engine.count("Resource_Free"), 1u);
    EXPECT_EQ(engine.liveResources(), 0u);
    CEGUI::System::destroy();
}

// A provider that cannot take its data back.
class StubbornProvider : public CEGUI::OrlithResourceProvider {
public:
    void unloadRawDataContainer(CEGUI::RawDataContainer& data) override {
        // The data really is handed back before the throw, so what is tested is the exception
        // alone, without a leak beside it.
        OrlithResourceProvider::unloadRawDataContainer(data);
        throw std::logic_error("cannot take it back");
    }
};

// The hand-back after a failure ran in a destructor, so a provider that threw
// there ended the program (std::terminate). The codec's failure is the one
// that reaches the caller; the provider's goes to the log. When nothing else
// failed, the provider's exception is the caller's to see.
TEST_F(TextureFileTest, AProviderThatThrowsOnHandBackEndsNothing) {
    StubbornProvider stubborn;
    ThrowingCodec throwingCodec;
    // There can be one System at a time, so the fixture's has to go before another is created with
    // the provider and codec under test.
    CEGUI::System::destroy();
    CEGUI::System::create(*renderer, &stubborn, nullptr, &throwingCodec);
    engine.serveFile("pic.png", unit::pngHeader(64, 32));
    OrlithTexture texture("t");
    EXPECT_THROW(texture.loadFromFile("pic.png", ""), std::runtime_error);

    CEGUI::System::destroy();
    CEGUI::System::create(*renderer, &stubborn, nullptr, codec.get());
    // With a working codec the hand-back is the sole failure, and it comes after the image has
    // been loaded, which is why the size below is already the file's.
    EXPECT_THROW(texture.loadFromFile("pic.png", ""), std::logic_error);
    EXPECT_EQ(texture.getSize(), Sizef(64, 32)) << "the image itself arrived";
    CEGUI::System::destroy();
}

// A texture showing an engine texture it was handed reads no file into it.
TEST_F(TextureFileTest, AnAdoptedTextureRefusesAFileBeforeReadingIt) {
    engine.serveFile("pic.png", unit::pngHeader(64, 32));
    OrlithTexture texture("t");
    olt::oltTexture* const handed = olt::Texture_CreateRenderTarget(16, 16, false, true);
    texture.setOrlithTexture(handed);
    engine.clearLog();
    EXPECT_THROW(texture.loadFromFile("pic.png", ""), CEGUI::InvalidRequestException);
    EXPECT_TRUE(engine.logOf({"Resource_", "Texture_", "tex#"}).empty());
    // It has to be given back before the release, because the engine refuses a release while a
    // holder is set.
    texture.setOrlithTexture(nullptr);
    handed->release();
}

// The provider does not report the missing file itself. The load goes on to the decoding step, and
// the file is named in the error raised there. Nothing was loaded, so there is nothing to free
// either.
TEST_F(TextureFileTest, AMissingFileFailsAsUndecodable) {
    OrlithTexture texture("t");
    unit::expectTextureError([&] { texture.loadFromFile("missing.png", ""); },
                             "OrlithTexture::loadFromMemory - Failed! data file 'missing.png' could "
                             "not be decoded: not an image the recording engine reads.",
                             169);
    EXPECT_EQ(texture.getOrlithTexture(), nullptr);
    EXPECT_EQ(engine.count("Resource_Free"), 0u);
}

}  // namespace

// TextureTest.cpp - texture sizes, locking and upload, and decoding image
// files from memory (TGA in every layout, PNG, JPEG, BMP; damaged input).
#include "EngineFixture.h"
#include "Engine.h"
#include "GlTexture.h"
#include "HostileImages.h"

#include <SDL.h>
#include <SDL_image.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <ostream>
#include <fstream>
#include <sstream>

using namespace olt;
using enginetest::hex;
using enginetest::Pixels;
using enginetest::readTexture;
using enginetest::writeTexture;

namespace {

// The engine's own texture behind a handle, or null.
GlTexture* engineTexture(oltTexture* handle) { return Engine::instance()->graphics().findTexture(handle); }

// Starts the engine before each test, because textures, the size limit and the load functions are
// all used through a running engine. The parameterized suites below derive from it and share this
// setup. Most tests create or load a texture, read its pixels back and compare them as ARGB values
// with the top row first.
class Textures : public enginetest::EngineFixture {
protected:
    void SetUp() override { ASSERT_TRUE(startEngine()); }
};

// ---------------------------------------------------------------- released handles

// Runs where freed memory is handed straight back (glibc's allocator does;
// ctest sets AddressSanitizer's quarantine to nothing for these), so that a
// new texture lands where a released one was.
using ReusedMemory = Textures;

// A released handle is refused, and releasing it again leaves alone the
// texture that now lives where the released one did.
TEST_F(ReusedMemory, AReleasedHandleNeverReachesTheTextureMadeInItsPlace) {
    oltTexture* t1 = Texture_Create(4, 4);
    ASSERT_NE(t1, nullptr);
    const void* where = engineTexture(t1);
    t1->release();
    std::vector<oltTexture*> made;
    oltTexture* t2 = nullptr;
    while (t2 == nullptr && made.size() < 1000) {
        made.push_back(Texture_Create(8, 2));
        ASSERT_NE(made.back(), nullptr);
        if (engineTexture(made.back()) == where) t2 = made.back();
    }
    ASSERT_NE(t2, nullptr) << "no new texture landed where the released one was, in " << made.size();
    writeTexture(t2, std::vector<std::uint32_t>(16, 0xFF123456u));
    testing::internal::CaptureStderr();
    EXPECT_EQ(t1->getWidth(false), 0);
    EXPECT_EQ(t1->lock(true, 0, 0, 0, 0), nullptr);
    t1->release();
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("never made, or already released"), std::string::npos) << said;
    EXPECT_EQ(t2->getWidth(false), 8);
    const Pixels p = readTexture(t2);
    EXPECT_EQ(hex(p.at(7, 1)), hex(0xFF123456u));
    for (oltTexture* t : made) t->release();
}

// However often textures are made and released, no handle comes twice.
TEST_F(ReusedMemory, HandlesOfReleasedTexturesAreNeverHandedOutAgain) {
    std::vector<oltTexture*> released;
    for (int i = 0; i < 2000; ++i) {
        oltTexture* t = Texture_Create(1, 1);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(std::find(released.begin(), released.end(), t), released.end()) << "made " << i;
        t->release();
        released.push_back(t);
    }
}

// ---------------------------------------------------------------- sizes

struct SizeCase {
    const char* name;
    int width, height;  // a value of -2 stands for the maximum plus one
};

class TextureSizes : public Textures, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(TextureSizes, OutOfRangeSizesGiveNull) {
    // The limit can be asked for only once the engine runs, so the table holds -2 and it is
    // resolved here. -1 could not be the marker because it is itself a size under test.
    const int tooBig = System_GetState(OLT_INT_MAX_TEXTURE_SIZE) + 1;
    const int w = GetParam().width == -2 ? tooBig : GetParam().width;
    const int h = GetParam().height == -2 ? tooBig : GetParam().height;
    EXPECT_EQ(Texture_Create(w, h), nullptr);
    EXPECT_EQ(Texture_CreateRenderTarget(w, h, false, true), nullptr);
}

// Each case breaks one side and keeps the other valid, so a failure points at the check for that
// side.
INSTANTIATE_TEST_SUITE_P(Sizes, TextureSizes,
                         ::testing::Values(SizeCase{"ZeroWidth", 0, 4}, SizeCase{"ZeroHeight", 4, 0},
                                           SizeCase{"NegativeWidth", -1, 4},
                                           SizeCase{"NegativeHeight", 4, -7},
                                           SizeCase{"WiderThanTheMaximum", -2, 1},
                                           SizeCase{"TallerThanTheMaximum", 1, -2}),
                         enginetest::CaseName());

TEST_F(Textures, NewTexturesAreTransparentAndReportTheirSize) {
    EXPECT_GE(System_GetState(OLT_INT_MAX_TEXTURE_SIZE), 1024);
    // Freed pixels of the same size are what a driver hands out next.
    for (int i = 0; i < 2; ++i) {
        // The first pass fills 5 x 3 = 15 pixels and the second 7 x 2 = 14, all opaque white. If
        // creation did not clear its storage, reused memory would show up as white below.
        oltTexture* used = i == 0 ? Texture_Create(5, 3) : Texture_CreateRenderTarget(7, 2, false, false);
        writeTexture(used, std::vector<std::uint32_t>(i == 0 ? 15 : 14, 0xFFFFFFFFu));
        used->release();
    }
    oltTexture* plain = Texture_Create(5, 3);
    oltTexture* target = Texture_CreateRenderTarget(7, 2, true, false);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(target, nullptr);
    for (oltTexture* t : {plain, target}) {
        // The true form is the row stride used when locking. Both forms must agree, so sides such
        // as 5, 3 and 7 are not padded up to a power of two.
        EXPECT_EQ(t->getWidth(false), t->getWidth(true));
        EXPECT_EQ(t->getHeight(false), t->getHeight(true));
        const Pixels p = readTexture(t);
        ASSERT_EQ(p.argb.size(), static_cast<std::size_t>(p.width * p.height));
        for (std::uint32_t px : p.argb) {
            ASSERT_EQ(px, 0u);
        }
    }
    EXPECT_EQ(plain->getWidth(false), 5);
    EXPECT_EQ(target->getHeight(true), 2);
    plain->release();
    target->release();
}

// ---------------------------------------------------------------- locking

TEST_F(Textures, LockingARectangleWritesOnlyThatRectangleWithRowsTheTextureWidthApart) {
    oltTexture* t = Texture_Create(4, 3);
    ASSERT_NE(t, nullptr);
    // The pointer is to the rectangle's own first pixel, here column 1 of row 1, not to the start
    // of the texture.
    std::uint32_t* p = t->lock(false, 1, 1, 2, 2);
    ASSERT_NE(p, nullptr);
    const int stride = t->getWidth(true);
    p[0] = 0xFF000001u;
    p[1] = 0xFF000002u;
    // With a stride of 4, p[4] is one row below p[0]: column 1 of row 2.
    p[stride] = 0xFF000003u;
    p[stride + 1] = 0xFF000004u;
    t->unlock();

    const Pixels all = readTexture(t);
    const std::vector<std::uint32_t> expected = {
        0, 0, 0, 0,  //
        0, 0xFF000001u, 0xFF000002u, 0,
        0, 0xFF000003u, 0xFF000004u, 0,
    };
    EXPECT_EQ(all.argb, expected);

    // A read-only lock of a rectangle sees the same pixels and changes nothing.
    const std::uint32_t* r = t->lock(true, 2, 2, 1, 1);
    ASSERT_NE(r, nullptr);
    // Column 2 of row 2 is the pixel written above as p[stride + 1].
    EXPECT_EQ(r[0], 0xFF000004u);
    t->unlock();
    EXPECT_EQ(readTexture(t).argb, expected);
    t->release();
}

// The copy a lock hands out is as large as the texture: kept after unlock,
// it doubled what a large texture costs for the rest of its life.
TEST_F(Textures, UnlockFreesTheCopyOfALargeTextureAndKeepsItsPixels) {
    auto* t = engineTexture(Texture_Create(1024, 512));
    ASSERT_NE(t, nullptr);
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "written");
        std::uint32_t* p = t->lock(readOnly, 0, 0, 0, 0);
        ASSERT_NE(p, nullptr);
        EXPECT_GE(t->lockCopyBytes(), std::size_t{1024} * 512 * 4);
        if (!readOnly) std::fill(p, p + 1024 * 512, 0xFF123456u);
        t->unlock();
        EXPECT_EQ(t->lockCopyBytes(), 0u);
    }
    const Pixels all = readTexture(t->handle());
    EXPECT_EQ(hex(all.at(0, 0)), hex(0xFF123456u));
    EXPECT_EQ(hex(all.at(1023, 511)), hex(0xFF123456u));
    t->release();
}

TEST_F(Textures, BadLocksGiveNull) {
    oltTexture* t = Texture_Create(4, 3);
    ASSERT_NE(t, nullptr);
    // {3, 2, 2, 1} starts inside but ends at column 5 of 4. {0, 0, 0, 1} has no width, and only
    // one of its sides is zero. In the last case left plus width overflows an int, so a bounds
    // check that trusts that sum could let it through.
    const int bad[][4] = {{-1, 0, 1, 1}, {0, -1, 1, 1}, {0, 0, 5, 1}, {0, 0, 1, 4},
                          {3, 2, 2, 1},  {0, 0, -1, 1}, {0, 0, 0, 1}, {2147483647, 0, 2, 1}};
    for (const auto& r : bad) {
        EXPECT_EQ(t->lock(false, r[0], r[1], r[2], r[3]), nullptr)
            << r[0] << ", " << r[1] << ", " << r[2] << ", " << r[3];
    }
    // Four zeros are accepted, unlike {0, 0, 0, 1}, because together they ask for the whole
    // texture.
    ASSERT_NE(t->lock(true, 0, 0, 0, 0), nullptr);
    EXPECT_EQ(t->lock(true, 0, 0, 0, 0), nullptr) << "locked twice";
    // Ends the first lock, which the refused second one left in place. The lock after the spare
    // unlock shows that no state was left behind.
    t->unlock();
    t->unlock();  // not locked: ignored
    EXPECT_NE(t->lock(true, 0, 0, 0, 0), nullptr);
    t->unlock();
    t->release();
}

// ---------------------------------------------------------------- handles

struct HandleCase {
    const char* name;
    const char* function;  // as the refusal names it
    // Hands the pointer to the call; true when it gave its failure value.
    std::function<bool(oltTexture*, oltTexture* target)> refused;
};

void PrintTo(const HandleCase& c, std::ostream* out) { *out << c.name; }

class ForeignHandles : public Textures, public ::testing::WithParamInterface<HandleCase> {};

// Neither a pointer the engine never made nor one it released is read: each
// call refuses it with one line (a repeat of the same refusal adds none) and
// its failure value, and the engine carries on.
TEST_P(ForeignHandles, AreRefusedWithOneLineAndTheFailureValue) {
    const HandleCase& c = GetParam();
    oltTexture* target = Texture_CreateRenderTarget(4, 4, false, false);
    oltTexture* released = Texture_Create(2, 2);
    ASSERT_TRUE(target && released);
    released->release();
    alignas(64) static unsigned char madeUp[256];
    std::memset(madeUp, 0xA5, sizeof madeUp);
    for (oltTexture* bad : {reinterpret_cast<oltTexture*>(madeUp), released}) {
        writeTexture(target, std::vector<std::uint32_t>(16, enginetest::kBlack));
        testing::internal::CaptureStderr();
        const bool first = c.refused(bad, target);
        const bool again = c.refused(bad, target);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(first && again) << (bad == released ? "released" : "made up");
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        EXPECT_NE(err.find(std::string("orlith: ") + c.function + ": "), std::string::npos) << err;
        EXPECT_NE(err.find("is not a texture of this engine"), std::string::npos) << err;
    }
    EXPECT_EQ(target->getWidth(false), 4);
    target->release();
}

// Draws into the target with the texture; true when nothing landed.
bool drawsNothing(oltTexture* texture, oltTexture* target) {
    Graph_BeginScene(target);
    enginetest::draw(enginetest::quad(0, 0, 4, 4, enginetest::kRed), texture);
    Graph_EndScene();
    return readTexture(target).at(1, 1) == enginetest::kBlack;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, ForeignHandles,
    ::testing::Values(
        HandleCase{"BeginScene", "Graph_BeginScene",
                   [](oltTexture* bad, oltTexture*) { return !Graph_BeginScene(bad); }},
        HandleCase{"RenderBatch", "Graph_RenderBatch", drawsNothing},
        HandleCase{"RenderQuad", "Graph_RenderQuad",
                   [](oltTexture* bad, oltTexture* target) {
                       Graph_BeginScene(target);
                       Graph_RenderQuad(bad, 0, 0, 4, 4, 0, enginetest::kRed);
                       Graph_EndScene();
                       return readTexture(target).at(1, 1) == enginetest::kBlack;
                   }},
        HandleCase{"Release", "oltTexture::release",
                   [](oltTexture* bad, oltTexture* target) {
                       bad->release();
                       return target->getWidth(false) == 4;
                   }},
        HandleCase{"Lock", "oltTexture::lock",
                   [](oltTexture* bad, oltTexture*) { return bad->lock(false, 0, 0, 0, 0) == nullptr; }},
        HandleCase{"Unlock", "oltTexture::unlock",
                   [](oltTexture* bad, oltTexture*) {
                       bad->unlock();
                       return true;
                   }},
        HandleCase{"GetWidth", "oltTexture::getWidth",
                   [](oltTexture* bad, oltTexture*) { return bad->getWidth(false) == 0; }},
        HandleCase{"GetHeight", "oltTexture::getHeight",
                   [](oltTexture* bad, oltTexture*) { return bad->getHeight(true) == 0; }}),
    enginetest::CaseName());

// Engine_Release frees every texture: a handle kept past it is refused too.
TEST_F(Textures, ATextureReleasedAfterTheEngineIsRefused) {
    oltTexture* t = Texture_Create(2, 2);
    ASSERT_NE(t, nullptr);
    Engine_Release();
    created_ = false;
    testing::internal::CaptureStderr();
    t->release();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("oltTexture::release: "), std::string::npos) << err;
    EXPECT_NE(err.find("no engine exists"), std::string::npos) << err;
}

// ---------------------------------------------------------------- decoding

// The image every decoding case holds: a distinct top row (one pixel half
// transparent) over a uniform bottom row, so any flip shows.
const std::vector<std::uint32_t> kImage = {0xFFFF0000u, 0xFF00FF00u, 0x800000FFu,
                                           0xFF102030u, 0xFF102030u, 0xFF102030u};

// Builds the 18-byte TGA header for 32-bit pixels, with no pixel data. Sizes are stored low byte
// first: a width of 4000, 0x0FA0, becomes A0 0F. Fields not set here stay zero, which means no
// image id and no colour map.
std::string tgaHeader(int type, int width, int height, bool topOrigin) {
    std::string h(18, '\0');
    h[2] = static_cast<char>(type);
    h[12] = static_cast<char>(width & 0xFF);
    h[13] = static_cast<char>(width >> 8);
    h[14] = static_cast<char>(height & 0xFF);
    h[15] = static_cast<char>(height >> 8);
    h[16] = 32;
    // The low bits declare 8 bits of alpha, and 0x20 says that the first row in the file is the
    // top one.
    h[17] = static_cast<char>(8 | (topOrigin ? 0x20 : 0));
    return h;
}

// TGA stores a pixel low byte first, so 0x800000FF becomes FF 00 00 80, with alpha last.
std::string bgra(std::uint32_t argb) {
    return {static_cast<char>(argb & 0xFF), static_cast<char>((argb >> 8) & 0xFF),
            static_cast<char>((argb >> 16) & 0xFF), static_cast<char>(argb >> 24)};
}

// Encodes kImage in one of four layouts. Type 10 is run-length encoded and type 2 is plain.
std::string tga(bool rle, bool topOrigin) {
    std::string file = tgaHeader(rle ? 10 : 2, 3, 2, topOrigin);
    std::string top, bottom;
    if (rle) {
        // A packet byte holds the pixel count minus one in its low seven bits, and its high bit
        // marks a run. 0x02 is thus followed by three separate pixels, and 0x82 by one pixel
        // repeated three times.
        top = std::string(1, '\x02') + bgra(kImage[0]) + bgra(kImage[1]) + bgra(kImage[2]);
        bottom = std::string(1, '\x82') + bgra(kImage[3]);  // a run of three
    } else {
        for (int i = 0; i < 3; ++i) {
            top += bgra(kImage[static_cast<std::size_t>(i)]);
            bottom += bgra(kImage[static_cast<std::size_t>(i + 3)]);
        }
    }
    // The rows are written in the order the header declares, so all four files describe the same
    // picture and share one expected result.
    return file + (topOrigin ? top + bottom : bottom + top);
}

std::string readFile(const std::string& path) {
    // Through a string stream: GCC 12 at -O3 sees a null streambuf in the
    // istreambuf_iterator route (-Wnull-dereference, a false positive).
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // For an empty or unopened file this inserts nothing and only sets the stream's fail bit, so
    // the result is an empty string.
    bytes << in.rdbuf();
    return bytes.str();
}

// Encodes pixels with one of SDL's savers, through a file.
std::string saved(const char* format, int width, int height, const std::vector<std::uint32_t>& px) {
    // The file lives in this directory only for the length of the call; its bytes are in the
    // returned string before dir is destroyed.
    enginetest::TempDir dir;
    const std::string path = dir.path() + "image";
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    for (int y = 0; y < height; ++y) {
        // Copied row by row because a surface's pitch may be larger than width times four.
        std::memcpy(static_cast<unsigned char*>(s->pixels) + y * s->pitch,
                    px.data() + static_cast<std::size_t>(y * width), static_cast<std::size_t>(width) * 4);
    }
    const std::string f = format;
    if (f == "PNG") {
        IMG_SavePNG(s, path.c_str());
    } else if (f == "JPG") {
        IMG_SaveJPG(s, path.c_str(), 95);
    } else {
        // Any format name other than PNG or JPG ends up here.
        SDL_SaveBMP(s, path.c_str());
    }
    SDL_FreeSurface(s);
    return readFile(path);
}

std::vector<std::uint32_t> blocks() {
    // 16 x 32, red above blue, meeting on a 16-pixel block edge: JPEG keeps
    // flat blocks close to their colour.
    std::vector<std::uint32_t> px(512);
    for (std::size_t i = 0; i < px.size(); ++i) {
        // 256 pixels are 16 rows of 16, so the colour changes exactly at row 16.
        px[i] = i < 256 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    return px;
}

// One file to decode and the pixels it must give. bytes and expected are functions, so the images
// are built while the test runs and not when the cases are registered.
struct DecodeCase {
    const char* name;
    std::string (*bytes)();
    int width, height;
    std::vector<std::uint32_t> (*expected)();
    int tolerance;  // lossy formats come close, and
    int margin;     // blur across this many rows each side of the middle
};

std::vector<std::uint32_t> image() {
    return kImage;
}

class Decoding : public Textures, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(Decoding, ImageArrivesWithItsTopRowFirst) {
    const DecodeCase& c = GetParam();
    const std::string bytes = c.bytes();
    oltTexture* t = Texture_Load(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getWidth(false), c.width);
    EXPECT_EQ(t->getHeight(true), c.height);
    const Pixels p = readTexture(t);
    const std::vector<std::uint32_t> want = c.expected();
    // Fatal on a mismatch, because the loop below indexes both vectors by the expected size.
    ASSERT_EQ(p.argb.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const int row = static_cast<int>(i) / c.width;
        // For the JPEG case, 32 rows and a margin of 4 skip rows 12 to 19, where the colours meet.
        // With a margin of 0 the range is empty and every row is compared.
        if (row >= c.height / 2 - c.margin && row < c.height / 2 + c.margin) {
            continue;
        }
        ASSERT_LE(enginetest::channelDistance(p.argb[i], want[i]), c.tolerance)
            << "pixel " << i << " is " << hex(p.argb[i]) << ", expected " << hex(want[i]);
    }
    t->release();
}

INSTANTIATE_TEST_SUITE_P(
    Formats, Decoding,
    ::testing::Values(
        DecodeCase{"TgaTopOrigin", [] { return tga(false, true); }, 3, 2, image, 0, 0},
        DecodeCase{"TgaBottomOrigin", [] { return tga(false, false); }, 3, 2, image, 0, 0},
        DecodeCase{"TgaRleTopOrigin", [] { return tga(true, true); }, 3, 2, image, 0, 0},
        DecodeCase{"TgaRleBottomOrigin", [] { return tga(true, false); }, 3, 2, image, 0, 0},
        DecodeCase{"Png", [] { return saved("PNG", 3, 2, kImage); }, 3, 2, image, 0, 0},
        // Text chunks are skipped unread, before and after the image data.
        DecodeCase{"PngWithTexts",
                   [] {
                       const std::string png = saved("PNG", 3, 2, kImage);
                       const std::string texts =
                           hostile::pngChunk("tEXt", std::string("Title\0tiles", 11)) +
                           hostile::pngChunk("zTXt", std::string("Comment\0\0\x78\x9c\x03\0\0\0\0\x01", 17));
                       return png.substr(0, 33) + texts + png.substr(33, png.size() - 33 - 12) + texts +
                              png.substr(png.size() - 12);
                   },
                   3, 2, image, 0, 0},
        DecodeCase{"Jpeg", [] { return saved("JPG", 16, 32, blocks()); }, 16, 32, blocks, 12, 4},
        DecodeCase{"JpegWithAComment",
                   [] { return hostile::withSegment(saved("JPG", 16, 32, blocks()), 0xFE, 70000); },
                   16, 32, blocks, 12, 4},
        DecodeCase{"Bmp", [] { return saved("BMP", 16, 32, blocks()); }, 16, 32, blocks, 0, 0}),
    enginetest::CaseName());

struct DamagedCase {
    const char* name;
    std::string (*bytes)();
};

class DamagedImages : public Textures, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedImages, GiveNull) {
    const std::string bytes = GetParam().bytes();
    EXPECT_EQ(Texture_Load(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size())), nullptr);
}

// Rounds down; used to cut an encoded file in the middle, leaving its header intact but its data
// incomplete.
std::string half(const std::string& s) {
    return s.substr(0, s.size() / 2);
}

// The plain TGA is cut after 18 header bytes and two of its six pixels. The run-length one keeps 5
// bytes after the header, exactly the bottom row's packet, so the cut falls cleanly between
// packets and only the missing top row gives it away. The header on its own declares 4000 x 4000
// pixels and supplies none.
INSTANTIATE_TEST_SUITE_P(
    Inputs, DamagedImages,
    ::testing::Values(
        DamagedCase{"Empty", [] { return std::string(); }},
        DamagedCase{"Words", [] { return std::string("this is not an image at all, only words"); }},
        DamagedCase{"TruncatedTga", [] { return tga(false, true).substr(0, 18 + 8); }},
        DamagedCase{"TruncatedRleTga", [] { return tga(true, false).substr(0, 18 + 5); }},
        DamagedCase{"TgaHeaderOnly", [] { return tgaHeader(2, 4000, 4000, true); }},
        DamagedCase{"TgaOfZeroWidth", [] { return tgaHeader(2, 0, 2, true) + std::string(32, 'x'); }},
        DamagedCase{"TruncatedPng", [] { return half(saved("PNG", 16, 32, blocks())); }},
        DamagedCase{"PngSignatureOnly", [] { return saved("PNG", 3, 2, kImage).substr(0, 8); }},
        DamagedCase{"TruncatedJpeg", [] { return half(saved("JPG", 16, 32, blocks())); }},
        DamagedCase{"TruncatedBmp", [] { return half(saved("BMP", 16, 32, blocks())); }}),
    enginetest::CaseName());

TEST_F(Textures, NullImageDataGivesNull) {
    // The size claims 100 bytes, so the null pointer has to be caught by itself before anything is
    // read.
    EXPECT_EQ(Texture_Load(nullptr, 0, 100), nullptr);
    EXPECT_STREQ(Texture_GetLoadError(), "no data (an empty file)");
    const std::string png = saved("PNG", 3, 2, kImage);
    oltTexture* t = Texture_Load(png.data(), 0, static_cast<std::uint32_t>(png.size()));
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(Texture_GetLoadError(), "") << "a success clears the last error";
    t->release();
}

// The file is found as Resource_Load finds names: in the first resource
// directory that holds it.
TEST_F(Textures, LoadFileDecodesTheFileTheResourceDirectoriesHold) {
    enginetest::TempDir first, second;
    second.write("ship.png", saved("PNG", 3, 2, kImage));
    first.write("other.png", saved("PNG", 3, 2, kImage));
    Resource_AddPath(first.path().c_str());
    Resource_AddPath(second.path().c_str());
    testing::internal::CaptureStderr();
    oltTexture* t = Texture_LoadFile("ship.png");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(Texture_GetLoadError(), "");
    EXPECT_EQ(readTexture(t).argb, kImage);
    t->release();
}

struct LoadFileCase {
    const char* name;
    const char* file;   // the name asked for
    const char* bytes;  // written as bad.png first; null for none
    // Texture_GetLoadError, or its start when it ends in a space; the stderr
    // line is "orlith: Texture_LoadFile: " and the whole of it.
    const char* why;
};

class LoadFileFailures : public Textures, public ::testing::WithParamInterface<LoadFileCase> {};

TEST_P(LoadFileFailures, GiveNullAndOneLineNamingTheFile) {
    const LoadFileCase& c = GetParam();
    enginetest::TempDir dir;
    if (c.bytes != nullptr) dir.write("bad.png", c.bytes);
    Resource_AddPath(dir.path().c_str());
    std::string why = c.why;
    if (const std::size_t at = why.find("DIR"); at != std::string::npos) why.replace(at, 3, dir.path());
    testing::internal::CaptureStderr();
    EXPECT_EQ(Texture_LoadFile(c.file), nullptr);
    const std::string error = Texture_GetLoadError();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "orlith: Texture_LoadFile: " + error + "\n");
    if (why.back() == ' ') {  // the decoder's reason follows the name
        EXPECT_EQ(error.rfind(why, 0), 0u) << error;
        EXPECT_GT(error.size(), why.size()) << error;
    } else {
        EXPECT_EQ(error, why);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoadFileFailures,
    ::testing::Values(
        LoadFileCase{"Missing", "ship.png", nullptr,
                     "no resource directory holds 'ship.png' (searched DIR)"},
        LoadFileCase{"LeavesTheDirectories", "../ship.png", nullptr,
                     "'../ship.png' is not a name inside the resource directories: add its "
                     "directory with Resource_AddPath and give the name inside it"},
        LoadFileCase{"Absolute", "/tmp/ship.png", nullptr,
                     "'/tmp/ship.png' is not a name inside the resource directories: add its "
                     "directory with Resource_AddPath and give the name inside it"},
        LoadFileCase{"Null", nullptr, nullptr,
                     "a null name is not a name inside the resource directories: add its "
                     "directory with Resource_AddPath and give the name inside it"},
        LoadFileCase{"ADirectory", ".", nullptr, "'.' is a directory, not a regular file (DIR.)"},
        LoadFileCase{"NotAnImage", "bad.png", "words, not pixels",
                     "'bad.png': "}),
    enginetest::CaseName());

// A PNG whose chunks are all there but whose image data is damaged reaches
// libpng, which says why to the caller and not on stderr (SDL_image left
// libpng's own handlers printing "libpng error: ..." lines).
TEST_F(Textures, ADamagedPngSaysWhyAndPrintsNothing) {
    std::string png = saved("PNG", 16, 32, blocks());
    // Finds the chunk's type field; its data begins four bytes later.
    const std::size_t idat = png.find("IDAT");
    ASSERT_NE(idat, std::string::npos);
    // Starting at +6 leaves the type and the two-byte zlib header alone and damages the compressed
    // data after them. XOR with a non-zero value is sure to change each byte it touches.
    for (std::size_t i = idat + 6; i < idat + 30; ++i) png[i] = static_cast<char>(png[i] ^ 0x5A);
    // Capture starts after the PNG has been saved, so anything caught comes from loading it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(Texture_Load(png.data(), 0, static_cast<std::uint32_t>(png.size())), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // rfind from position 0 can match only at the start, which makes this a prefix test; the
    // detail after the bracket is left open.
    EXPECT_EQ(std::string(Texture_GetLoadError()).rfind("the PNG file is damaged (", 0), 0u)
        << Texture_GetLoadError();
}

// ---------------------------------------------------------------- hostile files

using hostile::be32;
using hostile::le16;
using hostile::le32;

std::string chunk(const char* type, const std::string& data) {
    return hostile::pngChunk(type, data);
}

std::string pngStart(std::uint32_t width, std::uint32_t height) {
    // Explicit lengths are needed because a literal with zero bytes in it would otherwise be cut
    // at the first one. The five bytes after the size declare 8 bits per channel and RGBA, then
    // the default compression, filter and no interlacing.
    return std::string("\x89PNG\r\n\x1a\n", 8) +
           chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x06\0\0\0", 5));
}

// Builds 14 bytes of file header and 40 of image header, which is why the pixel offset is 54. The
// image is declared as 32-bit and uncompressed. A negative height, kept as two's complement by the
// cast, means that rows run from the top down.
std::string bmpHeader(std::int32_t width, std::int32_t height) {
    return "BM" + le32(0) + le32(0) + le32(54) + le32(40) +
           le32(static_cast<std::uint32_t>(width)) + le32(static_cast<std::uint32_t>(height)) +
           le16(1) + le16(32) + le32(0) + std::string(20, '\0');
}

// Builds the outline of a one-component JPEG: start marker, frame header, scan header, filler and
// end marker. The frame header holds the height before the width, each in two bytes, so sides up
// to 65535 can be declared. The filler contains no 0xFF, which would look like the start of
// another marker.
std::string jpegDeclaring(unsigned width, unsigned height) {
    const std::string sof = std::string("\xFF\xC0\0\x0B\x08", 5) +
                            static_cast<char>(height >> 8) + static_cast<char>(height & 0xFF) +
                            static_cast<char>(width >> 8) + static_cast<char>(width & 0xFF) +
                            std::string("\x01\x01\x11\x00", 4);
    return std::string("\xFF\xD8", 2) + sof + std::string("\xFF\xDA\0\x08\x01\x01\0\0\x3F\0", 10) +
           std::string(200, '\x55') + "\xFF\xD9";
}

// Needs a running engine, so it is called from inside the case functions, which run in the test
// body after SetUp.
int maxSide() {
    return System_GetState(OLT_INT_MAX_TEXTURE_SIZE);
}

// why is matched as part of the message, so a case shows that its file was refused for the
// intended reason and not for some other defect.
struct HostileCase {
    const char* name;
    std::string (*bytes)();
    const char* why;  // what Texture_GetLoadError says, in part
};

class HostileImages : public Textures, public ::testing::WithParamInterface<HostileCase> {};

// Each file lies about itself. Each is refused from its header or its
// structure, before a decoder sees it: quickly, and without the memory its
// declared size would take (ru_maxrss is the process's peak, and each test
// runs in a process of its own under ctest).
TEST_P(HostileImages, AreRefusedBeforeDecodingWithAReason) {
    // Built before the first memory reading, so encoding the file does not count against the
    // loader.
    const std::string bytes = GetParam().bytes();
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(Texture_Load(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size())), nullptr);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_NE(std::string(Texture_GetLoadError()).find(GetParam().why), std::string::npos)
        << Texture_GetLoadError();
    // Linux reports ru_maxrss in KiB, so the limit is 64 MiB. Decoding a 20000 x 20000 image at
    // four bytes a pixel would take about 1.6 GB and go far past it.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "KiB more at the peak";
}

INSTANTIATE_TEST_SUITE_P(
    Files, HostileImages,
    ::testing::Values(
        // 41 bytes: an ancillary chunk whose length runs past the end made
        // libpng, reading through SDL_image, loop for ever.
        HostileCase{"PngChunkPastTheEnd",
                    [] { return pngStart(4, 4) + be32(0x10000u) + "zTXt"; }, "cut short"},
        HostileCase{"PngWithoutEnd",
                    [] { return pngStart(4, 4) + chunk("IDAT", std::string(60, '\0')); },
                    "cut short"},
        HostileCase{"PngOfUnnamedChunk",
                    [] { return pngStart(4, 4) + chunk("I\x01AT", "") + chunk("IEND", ""); },
                    "damaged"},
        // Decompression bombs: a few hundred bytes that declare gigabytes.
        HostileCase{"Png20000Square",
                    [] {
                        return pngStart(20000, 20000) + chunk("IDAT", std::string(300, '\x78')) +
                               chunk("IEND", "");
                    },
                    "larger than the largest texture"},
        HostileCase{"PngOneWiderThanTheMaximum",
                    [] {
                        return pngStart(static_cast<std::uint32_t>(maxSide()) + 1, 1) +
                               chunk("IDAT", std::string(300, '\x78')) + chunk("IEND", "");
                    },
                    "larger than the largest texture"},
        HostileCase{"PngWithTooLittleData",
                    [] {
                        return pngStart(8000, 8000) + chunk("IDAT", std::string(300, '\x78')) +
                               chunk("IEND", "");
                    },
                    "too little image data"},
        HostileCase{"Bmp30000Square", [] { return bmpHeader(30000, 30000) + "ab"; },
                    "larger than the largest texture"},
        HostileCase{"BmpPixelsMissing", [] { return bmpHeader(8000, -8000) + "abcd"; },
                    "cut short"},
        HostileCase{"Jpeg30000Square", [] { return jpegDeclaring(30000, 30000); },
                    "larger than the largest texture"},
        HostileCase{"JpegWithTooLittleData", [] { return jpegDeclaring(8000, 8000); },
                    "too little image data"},
        // Arithmetic coding takes next to nothing for a flat picture, and a
        // run-length BMP's one code may end the bitmap: both are held to a
        // byte of image data per 8192 pixels, as Huffman coding and deflate
        // are by their nature.
        HostileCase{"ArithmeticJpeg", [] { return hostile::arithmeticJpeg(8192); },
                    "too little image data"},
        HostileCase{"JpegScanBomb", [] { return hostile::jpegScanBomb(8192, 300); },
                    "too little image data"},
        // Segments that hold no pixel are not image data: 9 KB of comment
        // made a 211-byte file of 8192 x 8192 pass the floor.
        HostileCase{"JpegWithACommentForData",
                    [] { return hostile::withSegment(hostile::arithmeticJpeg(8192), 0xFE, 9 * 1024); },
                    "too little image data"},
        HostileCase{"JpegWithAnApplicationSegmentForData",
                    [] { return hostile::withSegment(hostile::arithmeticJpeg(8192), 0xE1, 9 * 1024); },
                    "too little image data"},
        // Codings that hold the whole picture while they decode have a
        // quarter of the budget: at 8192 x 8192 they took 620 to 750 MB.
        HostileCase{"InterlacedPng8192", [] { return hostile::flatRgbaPng(8192, 8192, true); },
                    "more than the budget for one interlaced PNG"},
        HostileCase{"ProgressiveJpeg8192",
                    [] { return hostile::photoJpeg(8192, hostile::JpegScans::Progressive); },
                    "more than the budget for one progressive or multi-scan JPEG"},
        HostileCase{"PerComponentJpeg8192",
                    [] { return hostile::photoJpeg(8192, hostile::JpegScans::PerComponent); },
                    "more than the budget for one progressive or multi-scan JPEG"},
        HostileCase{"RunLengthBmpOfOneCode", [] { return hostile::rle4Bmp(8192); },
                    "too little image data"},
        // 32 KB that a texture could take, but not the budget for one image.
        HostileCase{"BilevelPng16384", [] { return hostile::bilevelPng(16384); },
                    "more than the budget for one image"},
        HostileCase{"JpegWithoutEnd",
                    [] {
                        const std::string j = jpegDeclaring(16, 16);
                        return j.substr(0, j.size() - 2);
                    },
                    "cut short"},
        // SDL_image skips a colour map for any non-zero byte 1, not only 1:
        // 42 bytes declaring a 100-entry map decoded as a transparent image.
        HostileCase{"TgaColourMapPastTheEnd",
                    [] {
                        std::string h = tgaHeader(2, 3, 2, true);
                        h[1] = 2;
                        h[5] = 100;
                        h[7] = 32;
                        return h + std::string(24, '\x7F');
                    },
                    "cut short"},
        HostileCase{"TgaOfZeroWidth",
                    [] { return tgaHeader(2, 0, 2, true) + std::string(32, 'x'); }, "empty"}),
    enginetest::CaseName());

}  // namespace

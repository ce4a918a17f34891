// ImageCodecTest.cpp - OrlithImageCodec: hands the bytes to the texture and
// returns it; the engine's refusal is the texture's exception.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>

using CEGUI::OrlithImageCodec;
using CEGUI::OrlithTexture;
using CEGUI::Sizef;

namespace {

using ImageCodecTest = unit::UnitTest;

TEST_F(ImageCodecTest, IdentifiesItself) {
    EXPECT_EQ(OrlithImageCodec().getIdentifierString(),
              "OrlithImageCodec - Integrated ImageCodec using the Orlith engine.");
}

// The codec makes no texture of its own: it returns the address it was passed, and the engine
// texture and both sizes end up on that object. The sizes come from the header of the data, 40 by
// 20.
TEST_F(ImageCodecTest, ReturnsTheTextureItWasGivenDescribingTheDecodedImage) {
    OrlithImageCodec codec;
    OrlithTexture texture("t");
    unit::BorrowedData data(unit::pngHeader(40, 20));
    EXPECT_EQ(codec.load(data.container(), &texture), &texture);
    // The whole filtered list is compared, so a second load or a separate create call would fail
    // here too.
    EXPECT_EQ(engine.logOf({"Texture_"}), std::vector<std::string>{"Texture_Load(0, 32)"});
    EXPECT_EQ(texture.getOrlithTexture(), engine.texture(1));
    EXPECT_EQ(texture.getSize(), Sizef(40, 20));
    EXPECT_EQ(texture.getOriginalDataSize(), Sizef(40, 20));
}

// The texture starts out with a size, 8 by 8, so the null pointer and the count of zero show that
// a failed load also gives up what the texture held before.
TEST_F(ImageCodecTest, UndecodableDataThrowsTheTexturesErrorAndLeavesItEmpty) {
    OrlithImageCodec codec;
    OrlithTexture texture("t", Sizef(8, 8));
    unit::BorrowedData data("GIF89a, which the engine does not read");
    unit::expectTextureError([&] { codec.load(data.container(), &texture); },
                             "OrlithTexture::loadFromMemory - Failed! not an image the "
                             "recording engine reads.",
                             169);
    EXPECT_EQ(texture.getOrlithTexture(), nullptr);
    EXPECT_EQ(engine.liveTextures(), 0);
}

}  // namespace

// OrderMistakesTest.cpp - calls in the wrong order, as a game programmer
// makes them in the first hour, on the real engine and the real module: each
// is answered by one line on stderr and the call's failure value (or a CEGUI
// exception), never a crash, and the same mistake again says nothing more.
#include "EngineFixture.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <orlith/olt.h>

#include <algorithm>
#include <functional>
#include <string>

using namespace olt;

namespace {

// What each frame does in the cases that need a loop (two frames: the
// mistake made twice is said once).
std::function<void()> inFrame;

bool runFrame() {
    inFrame();
    return false;
}

// Creates and initiates an engine, headless, with runFrame as its frame function.
bool startEngine() {
    if (!Engine_Create(32)) return false;
    System_SetState(OLT_INT_SCREEN_WIDTH, 32);
    System_SetState(OLT_INT_SCREEN_HEIGHT, 16);
    System_SetState(OLT_BOOL_FUN_FRAME, runFrame);
    return System_Initiate();
}

// The mistake and the call's answer: true when it gave its failure value
// (null, false, no effect) or threw the exception it should.
struct Mistake {
    const char* name;
    std::function<bool()> make;
    const char* line;  // the one stderr line contains this
    int lines = 1;     // lines said: one per call and mistake
};

// A renderer a case made without a CEGUI system, for TearDown to destroy.
CEGUI::OrlithRenderer* renderer = nullptr;

class OrderMistakes : public ::testing::TestWithParam<Mistake> {
protected:
    void TearDown() override {
        if (CEGUI::System::getSingletonPtr()) CEGUI::OrlithRenderer::destroySystem();
        CEGUI::OrlithRenderer::destroy(renderer);
        renderer = nullptr;
        Engine_Release();
    }
};

TEST_P(OrderMistakes, AreAnsweredByOneLineAndTheFailureValue) {
    const Mistake& m = GetParam();
    const enginetest::ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
    const enginetest::ScopedEnv frames("ORLITH_FRAMES", "2");
    CEGUI::Exception::setStdErrEnabled(true);  // CEGUI's exceptions say themselves there
    testing::internal::CaptureStderr();
    const bool answered = m.make();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(answered);
    EXPECT_NE(err.find(m.line), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), m.lines) << err;
}

template <typename Exception>
bool throws(const std::function<void()>& call) {
    try {
        call();
    } catch (const Exception&) {
        return true;
    }
    return false;
}

// Each case starts and ends with no engine and no CEGUI system; what the
// case makes, TearDown takes down.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrderMistakes,
    ::testing::Values(
        Mistake{"InitiateBeforeCreate", [] { return !System_Initiate() && !System_Initiate(); },
                "orlith: System_Initiate: there is no engine: call Engine_Create first"},
        Mistake{"SettingsBeforeCreate",
                [] {
                    System_SetState(OLT_INT_SCREEN_WIDTH, 1024);
                    return Engine_Create(32) && System_GetState(OLT_INT_SCREEN_WIDTH) == 800;
                },
                "orlith: System_SetState: there is no engine"},
        Mistake{"ResourcePathBeforeCreate",
                [] {
                    enginetest::TempDir dir;
                    dir.write("ship.png", "not read");
                    Resource_AddPath(dir.path().c_str());
                    return Engine_Create(32) && !Resource_IsExist("ship.png");
                },
                "orlith: Resource_AddPath: there is no engine"},
        Mistake{"StartBeforeInitiate", [] { return Engine_Create(32) && !System_Start(); },
                "orlith: System_Start: call System_Initiate first"},
        Mistake{"TextureBeforeInitiate",
                [] {
                    return Engine_Create(32) && Texture_Create(4, 4) == nullptr &&
                           Texture_Create(4, 4) == nullptr;
                },
                "orlith: Texture_Create: the engine is not initiated: call System_Initiate first"},
        Mistake{"TextureFileBeforeInitiate",
                [] { return Engine_Create(32) && Texture_LoadFile("ship.png") == nullptr; },
                "orlith: Texture_LoadFile: the engine is not initiated: call System_Initiate first"},
        // A frame that forgets its scene used to be silently black.
        Mistake{"DrawingWithoutAScene",
                [] {
                    inFrame = [] {
                        Graph_Clear(0xFFFF0000u);
                        Graph_RenderQuad(nullptr, 0, 0, 4, 4, 0, 0xFFFFFFFFu);
                    };
                    return startEngine() && System_Start();
                },
                "orlith: Graph_Clear: no scene is open: call Graph_BeginScene first", 2},
        // Said once per call and kind: a second, different mistaken call
        // after the release is heard too, and each said once.
        Mistake{"TwoMistakesAfterRelease",
                [] {
                    if (!startEngine()) return false;
                    Engine_Release();
                    for (int i = 0; i < 2; ++i) {
                        if (System_Initiate() || Texture_Create(4, 4)) return false;
                    }
                    return true;
                },
                "orlith: Texture_Create: there is no engine: call Engine_Create first", 2},
        Mistake{"EndingASceneNotBegun",
                [] {
                    inFrame = [] { Graph_EndScene(); };
                    return startEngine() && System_Start();
                },
                "orlith: Graph_EndScene: no scene is open"},
        Mistake{"TheScreenInsideAScene",
                [] {
                    bool refused = false;
                    inFrame = [&] {
                        Graph_BeginScene(nullptr);
                        refused = !Graph_BeginScene(nullptr);
                        Graph_EndScene();
                    };
                    return startEngine() && System_Start() && refused;
                },
                "orlith: Graph_BeginScene: the screen's scene is the outermost"},
        Mistake{"ASceneOnATextureThatIsNoTarget",
                [] {
                    oltTexture* texture = nullptr;
                    const bool refused = startEngine() && (texture = Texture_Create(4, 4)) &&
                                         !Graph_BeginScene(texture);
                    if (texture) texture->release();
                    return refused;
                },
                "orlith: Graph_BeginScene: the texture is not a render target"},
        Mistake{"StartInsideTheFrame",
                [] {
                    bool refused = false;
                    inFrame = [&] { refused = !System_Start(); };
                    return startEngine() && System_Start() && refused;
                },
                "orlith: System_Start: the loop runs already"},
        // Released under its own loop, the engine returned into freed memory.
        Mistake{"ReleaseInsideTheFrame",
                [] {
                    inFrame = [] { Engine_Release(); };
                    return startEngine() && System_Start() && System_GetState(OLT_INT_SCREEN_WIDTH) == 32;
                },
                "orlith: Engine_Release: refused while System_Start runs"},
        Mistake{"CreateTwice", [] { return Engine_Create(32) && !Engine_Create(32); },
                "orlith: Engine_Create: an engine exists already"},
        // CEGUI took a largest texture of 0 pixels and crashed at its first text.
        Mistake{"BootstrapWithoutAnEngine",
                [] {
                    return throws<CEGUI::InvalidRequestException>(
                        [] { CEGUI::OrlithRenderer::bootstrapSystem(); });
                },
                "the Orlith engine is not initiated: call olt::Engine_Create and olt::System_Initiate"},
        Mistake{"BootstrapBeforeInitiate",
                [] {
                    return Engine_Create(32) && throws<CEGUI::InvalidRequestException>([] {
                               CEGUI::OrlithRenderer::bootstrapSystem();
                           });
                },
                "the Orlith engine is not initiated"},
        Mistake{"BootstrapTwice",
                [] {
                    return startEngine() && throws<CEGUI::InvalidRequestException>([] {
                               CEGUI::OrlithRenderer::bootstrapSystem();
                               CEGUI::OrlithRenderer::bootstrapSystem();
                           });
                },
                "CEGUI::System object is already initialised."},
        // Engine_Release frees every texture; the module released them again
        // afterwards, through pointers to freed memory.
        Mistake{"EngineReleaseBeforeDestroySystem",
                [] {
                    if (!startEngine()) return false;
                    CEGUI::OrlithRenderer& gui = CEGUI::OrlithRenderer::bootstrapSystem();
                    gui.createTexture("sprite", CEGUI::Sizef(4, 4));
                    gui.createTextureTarget();
                    Engine_Release();
                    CEGUI::OrlithRenderer::destroySystem();
                    return CEGUI::System::getSingletonPtr() == nullptr;
                },
                "the engine was released before the GUI (olt::Engine_Release before destroySystem)"},
        Mistake{"ACeguiTextureDestroyedAfterEngineRelease",
                [] {
                    if (!startEngine()) return false;
                    renderer = CEGUI::OrlithRenderer::create();
                    CEGUI::Texture& sprite = renderer->createTexture("sprite", CEGUI::Sizef(4, 4));
                    Engine_Release();
                    renderer->destroyTexture(sprite);
                    return !renderer->isTextureDefined("sprite");
                },
                "the engine was released before the GUI"},
        // Handed to a CEGUI texture, the game's sprite went twice: once by the
        // game, once by the CEGUI texture at shutdown.
        Mistake{"TheGameReleasesATextureItHandedToTheGui",
                [] {
                    if (!startEngine()) return false;
                    renderer = CEGUI::OrlithRenderer::create();
                    auto& shown = static_cast<CEGUI::OrlithTexture&>(renderer->createTexture("ship"));
                    oltTexture* sprite = Texture_Create(4, 2);
                    shown.setOrlithTexture(sprite);
                    sprite->release();
                    const bool alive = sprite->getWidth(false) == 4;
                    // Once, by the CEGUI texture: a second release would be a line.
                    CEGUI::OrlithRenderer::destroy(renderer);
                    renderer = nullptr;
                    return alive;
                },
                "is held by the CEGUI texture 'ship' (OrlithTexture::setOrlithTexture), which "
                "releases it itself: not released"},
        Mistake{"DestroySystemWithoutOne",
                [] {
                    return throws<CEGUI::InvalidRequestException>(
                        [] { CEGUI::OrlithRenderer::destroySystem(); });
                },
                "CEGUI::System object is not created or was already destroyed."}),
    enginetest::CaseName());

}  // namespace

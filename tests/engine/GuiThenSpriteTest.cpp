// GuiThenSpriteTest.cpp - a sprite drawn after the GUI, on the real engine
// with the real renderer module: once Graph_ResetClippingAndTransform gives
// back the scene's own clipping and transform, every pixel of it shows.
#include "EngineFixture.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include <string>

namespace {

using namespace olt;

class GuiThenSprite : public enginetest::EngineFixture {
protected:
    void TearDown() override {
        if (CEGUI::System::getSingletonPtr()) CEGUI::OrlithRenderer::destroySystem();
        EngineFixture::TearDown();
    }
    enginetest::TempDir dir_;
};

// The GUI's last window leaves its clipping and transform set; a 64 x 64
// sprite drawn after it shows all 4,096 of its pixels once they are reset,
// and those outside the last window's clip without it.
TEST_F(GuiThenSprite, ShowsEveryPixelAfterTheReset) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "not reset");
        const std::string shot = dir_.path() + (reset ? "reset.png" : "kept.png");
        enginetest::ScopedEnv screenshot("ORLITH_SCREENSHOT", shot.c_str());
        enginetest::ScopedEnv frames("ORLITH_FRAMES", "2");
        ASSERT_TRUE(startEngine(320, 200));
        CEGUI::OrlithRenderer::bootstrapSystem();
        for (const char* dir : {"/schemes/", "/imagesets/", "/looknfeel/", "/fonts/"})
            Resource_AddPath((std::string(CEGUI_DATAFILES) + dir).c_str());
        CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
        CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
        CEGUI::WindowManager& windows = CEGUI::WindowManager::getSingleton();
        gui.setRootWindow(windows.createWindow("DefaultWindow"));
        CEGUI::Window* window = gui.getRootWindow()->createChild("TaharezLook/FrameWindow");
        window->setArea(CEGUI::URect({0, 10}, {0, 10}, {0, 110}, {0, 90}));
        testing::internal::CaptureStdout();
        const bool ok = run([&] {
            Graph_BeginScene(nullptr);
            Graph_Clear(enginetest::kBlack);
            CEGUI::System::getSingleton().renderAllGUIContexts();
            if (reset) Graph_ResetClippingAndTransform();
            Graph_RenderQuad(nullptr, 200, 100, 64, 64, 0, enginetest::kGreen);
            Graph_EndScene();
            return false;
        });
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(ok);
        const enginetest::Pixels p = enginetest::readPng(shot);
        int green = 0;
        for (int y = 100; y < 164; ++y)
            for (int x = 200; x < 264; ++x) green += p.at(x, y) == enginetest::kGreen;
        if (reset) {
            EXPECT_EQ(green, 64 * 64);
        } else {
            EXPECT_LT(green, 64 * 64) << "the GUI left nothing set: the row shows no fault";
        }
        CEGUI::OrlithRenderer::destroySystem();
        Engine_Release();
        created_ = false;
    }
}

}  // namespace

// CeguiGlRig.cpp - CEGUI's own OpenGL renderers, the yardstick: OpenGL3 on a
// 3.2 core context and the legacy OpenGL renderer on a compatibility
// context, both over CEGUI's default resource provider and image codec
// reading the demo's data.
#include "DemoDataProvider.h"
#include "RgbaImage.h"
#include "Rig.h"
#include "SdlGlWindow.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/OpenGL/GL3Renderer.h>
#include <CEGUI/RendererModules/OpenGL/GLRenderer.h>

#include <cstdio>
#include <cstring>

namespace bench {

namespace {

// The colour buffer as a top-row-first picture (GL reads bottom row first).
bool saveFrame(const std::string& path) {
    RgbaImage flipped(kWidth, kHeight), image(kWidth, kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
    for (int y = 0; y < kHeight; ++y) {
        // Row 0 of the picture comes from row kHeight - 1 of the read-back, its top line.
        std::memcpy(image.pixel(0, y), flipped.pixel(0, kHeight - 1 - y), kWidth * 4);
        // Alpha is forced opaque, so the PNG does not carry whatever blending left in the colour
        // buffer's alpha.
        for (int x = 0; x < kWidth; ++x) image.pixel(x, y)[3] = 255;
    }
    std::string error;
    if (!image.savePng(path, error)) {
        std::fprintf(stderr, "orlith-frame-bench: %s\n", error.c_str());
        return false;
    }
    return true;
}

// One class serves both renderers, with d_openGl3 choosing the context profile, the renderer
// created and the matching destroy call. The calls go open, run, close: run needs the context and
// the CEGUI system that open sets up, and the caller's frame function does the work between the
// clear and the swap.
class CeguiGlRig : public Rig {
public:
    explicit CeguiGlRig(bool openGl3) : d_openGl3(openGl3) {}

    bool open(const RigOptions& options) override {
        d_screenshot = options.screenshot;
        if (!d_window.open(d_openGl3 ? SdlGlWindow::Profile::Core32
                                     : SdlGlWindow::Profile::Compatibility,
                           d_openGl3 ? "orlith-frame-bench: CEGUI OpenGL3"
                                     : "orlith-frame-bench: CEGUI OpenGL"))
            return false;
        glViewport(0, 0, kWidth, kHeight);
        const CEGUI::Sizef size(kWidth, kHeight);
        if (d_openGl3)
            d_renderer = &CEGUI::OpenGL3Renderer::create(size);
        else
            d_renderer = &CEGUI::OpenGLRenderer::create(size);
        // Debian's SILLY codec ignores the TGA origin bit; FreeImage reads it.
        d_provider = DemoDataProvider::createSystem(*d_renderer, options.datafiles,
                                                    "FreeImageImageCodec",
                                                    "orlith-frame-bench-CEGUI.log");
        return true;
    }

    // frame returns false on the last frame, which is still presented. The screenshot is taken
    // before the swap because the back buffer's contents are undefined after it.
    bool run(const std::function<bool()>& frame) override {
        for (bool more = true; more;) {
            SDL_PumpEvents();
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            more = frame();
            if (!more && !d_screenshot.empty() && !saveFrame(d_screenshot)) return false;
            d_window.swap();
            // Waits until GL has completed the frame, so no drawing spills over into the next
            // pass.
            glFinish();
        }
        return true;
    }

    // The order matters: the system goes before the renderer and the resource provider it uses,
    // and the window goes last because the renderer needs its context to free GL objects. The null
    // checks let this run after an open that stopped early.
    void close() override {
        if (CEGUI::System::getSingletonPtr()) CEGUI::System::destroy();
        if (d_renderer && d_openGl3)
            CEGUI::OpenGL3Renderer::destroy(*static_cast<CEGUI::OpenGL3Renderer*>(d_renderer));
        else if (d_renderer)
            CEGUI::OpenGLRenderer::destroy(*static_cast<CEGUI::OpenGLRenderer*>(d_renderer));
        d_renderer = nullptr;
        d_provider.reset();
        d_window.close();
    }

    std::vector<std::string> ownLibraries() const override {
        return {"libCEGUIOpenGLRenderer", "libGLEW"};
    }

private:
    // Must not change after open, since close casts d_renderer by it.
    bool d_openGl3;
    std::string d_screenshot;
    SdlGlWindow d_window;
    // Made by CEGUI's create and released by the matching destroy, never by delete.
    CEGUI::Renderer* d_renderer = nullptr;
    std::unique_ptr<DemoDataProvider> d_provider;
};

}  // namespace

std::unique_ptr<Rig> makeCeguiGlRig(bool openGl3) { return std::make_unique<CeguiGlRig>(openGl3); }

}  // namespace bench

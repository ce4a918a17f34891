// GuiSystemTest.cpp - a real CEGUI system over the renderer module and the
// recording engine: TaharezLook frame windows drawn through engine frames,
// cached in their own texture targets and composited premultiplied onto the
// screen; a display resize; and a shutdown that leaves nothing behind.
#include "RecordingTest.h"

#include <CEGUI/RendererModules/Orlith/CEGUIOrlithTexture.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithTextureTarget.h>

#include <CEGUI/CEGUI.h>

#include <map>
#include <set>

using CEGUI::UDim;

namespace {

// One engine frame as the host draws it: the screen scene around CEGUI's.
bool frame() {
    CEGUI::System& system = CEGUI::System::getSingleton();
    CEGUI::GUIContext& context = system.getDefaultGUIContext();
    const float delta = olt::Timer_GetDelta();
    // The system and the GUI context each take their own time pulse: the system's steps
    // animations, the context's updates its windows.
    system.injectTimePulse(delta);
    context.injectTimePulse(delta);
    context.injectMousePosition(olt::Input_GetMousePosX(), olt::Input_GetMousePosY());
    // The screen scene has to be open before the GUI is rendered, so that composites are recorded
    // with scene 0 and not with -1. A window's cache opens its own scene inside this one.
    olt::Graph_BeginScene(nullptr);
    olt::Graph_Clear(0xFF000000);
    system.renderAllGUIContexts();
    olt::Graph_EndScene();
    // False lets System_Start go on to its next scripted frame; true would end the run early.
    return false;
}

class GuiSystemTest : public RecordingTest {
protected:
    void SetUp() override {
        // Comes first because it resets the engine, which would forget the directories served
        // below.
        RecordingTest::SetUp();
        CEGUI::Exception::setStdErrEnabled(false);
        for (const char* dir : {"schemes", "imagesets", "fonts", "looknfeel", "layouts"})
            engine.serveDirectory(std::string(CEGUI_DATAFILES) + "/" + dir);
        // Made before the system, so that CEGUI finds a logger in place and does not create its
        // own. The fixture therefore owns it and deletes it in TearDown.
        logger = new CEGUI::DefaultLogger();
        logger->setLogFilename(
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".log");
        renderer = &CEGUI::OrlithRenderer::bootstrapSystem();
        olt::System_SetState(olt::OLT_BOOL_FUN_FRAME, frame);
    }

    void TearDown() override {
        // A test may have shut CEGUI down itself, and then no system is left to destroy. The
        // logger goes after the system, which still logs while shutting down; the base comes last,
        // so misuse during the shutdown is reported too.
        if (CEGUI::System::getSingletonPtr()) shutDown();
        delete logger;
        RecordingTest::TearDown();
    }

    void shutDown() {
        // The windows go with the system, so root and frameWindows must not be used after this.
        CEGUI::OrlithRenderer::destroySystem();
        renderer = nullptr;
    }

    void buildScene(int windows) {
        // The scheme has to load first: the font, the cursor image and the window types below are
        // looked up by name, and nothing else here defines them.
        CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
        CEGUI::GUIContext& context = CEGUI::System::getSingleton().getDefaultGUIContext();
        context.setDefaultFont("DejaVuSans-12");
        context.getMouseCursor().setDefaultImage("TaharezLook/MouseArrow");
        CEGUI::WindowManager& wm = CEGUI::WindowManager::getSingleton();
        root = wm.createWindow("DefaultWindow", "root");
        context.setRootWindow(root);
        for (int i = 0; i < windows; ++i) {
            CEGUI::Window* const w = wm.createWindow("TaharezLook/FrameWindow", "window" + std::to_string(i));
            // Windows stand side by side without touching: window0 spans x 40 to 260, window1 290
            // to 510, window2 540 to 760.
            w->setPosition(CEGUI::UVector2(UDim(0, 40.0f + 250.0f * i), UDim(0, 60)));
            w->setSize(CEGUI::USize(UDim(0, 220), UDim(0, 160)));
            w->setText("Window " + std::to_string(i));
            CEGUI::Window* const button = wm.createWindow("TaharezLook/Button", "button");
            button->setPosition(CEGUI::UVector2(UDim(0.1f, 0), UDim(0.3f, 0)));
            button->setSize(CEGUI::USize(UDim(0.8f, 0), UDim(0.3f, 0)));
            button->setText("Press");
            w->addChild(button);
            root->addChild(w);
            frameWindows.push_back(w);
        }
    }

    void runFrames(int count) {
        // Replaces the previous script, so a second call runs just its own frames. The log is not
        // cleared and keeps growing across calls.
        engine.frames.assign(static_cast<std::size_t>(count), rec::FrameInput{});
        for (auto& input : engine.frames) {
            input.mouseX = 300;
            input.mouseY = 120;
        }
        olt::System_Start();
    }

    // The engine texture a cached window draws into, or null when uncached.
    static const rec::RecordedTexture* cacheOf(CEGUI::Window* window) {
        CEGUI::RenderingSurface* const surface = window->getRenderingSurface();
        // Only a rendering window has a texture target, so this check is what makes the first cast
        // below valid.
        if (!surface || !surface->isRenderingWindow()) return nullptr;
        const auto& target = static_cast<CEGUI::RenderingWindow*>(surface)->getTextureTarget();
        const auto& texture = static_cast<const CEGUI::OrlithTexture&>(target.getTexture());
        return static_cast<const rec::RecordedTexture*>(texture.getOrlithTexture());
    }

    std::vector<const rec::Call*> batchesOfLastFrame() const {
        std::vector<const rec::Call*> out;
        for (const rec::Call& c : engine.calls()) {
            // Each frame marker drops what was gathered before it, which leaves the last frame's
            // batches. The pointers lead into the engine's log and hold only until it grows or is
            // cleared.
            if (c.name == "frame") out.clear();
            if (c.name == "Graph_RenderBatch") out.push_back(&c);
        }
        return out;
    }

    CEGUI::DefaultLogger* logger = nullptr;
    CEGUI::OrlithRenderer* renderer = nullptr;
    CEGUI::Window* root = nullptr;
    std::vector<CEGUI::Window*> frameWindows;
};

TEST_F(GuiSystemTest, CachedWindowsDrawIntoTheirTargetsAndCompositePremultiplied) {
    buildScene(3);
    runFrames(3);

    std::map<int, int> batchesPerScene;
    std::map<const rec::RecordedTexture*, int> composites;
    std::set<const rec::RecordedTexture*> caches;
    for (CEGUI::Window* w : frameWindows) {
        const rec::RecordedTexture* const cache = cacheOf(w);
        ASSERT_NE(cache, nullptr) << w->getName() << " is cached";
        EXPECT_TRUE(cache->isRenderTarget());
        caches.insert(cache);
    }
    EXPECT_EQ(caches.size(), frameWindows.size()) << "each window has its own target";

    // A cache is redrawn only when its window changes, so look at every frame.
    for (const rec::Call* c : engine.callsNamed("Graph_RenderBatch")) {
        ++batchesPerScene[c->scene];
        // An untextured batch has a null texture, which is not in caches, so it is expected to use
        // normal blending like the windows' own contents.
        const bool ofACache = caches.count(c->texture) > 0;
        if (ofACache) {
            ++composites[c->texture];
            EXPECT_EQ(c->scene, 0) << "a cache is composited onto the screen";
            // values holds the numbers only, so index 0 is the primitive count and index 1 the
            // blend mode. A cache's colours already carry their alpha, and normal blending would
            // apply it twice.
            EXPECT_EQ(c->values[1], olt::BLEND_PREMULTIPLIED);
        } else {
            EXPECT_EQ(c->values[1], olt::BLEND_NORMAL) << c->str() << " in scene " << c->scene;
        }
    }
    for (const rec::RecordedTexture* cache : caches) {
        EXPECT_GT(batchesPerScene[cache->id()], 0) << cache->name() << " received the window";
        EXPECT_GT(composites[cache], 0) << cache->name() << " was drawn onto the screen";
    }
    EXPECT_GT(batchesPerScene[0], 0);
    EXPECT_EQ(batchesPerScene.count(-1), 0u) << "nothing is drawn outside a scene";
    EXPECT_EQ(engine.sceneDepth(), 0);
}

TEST_F(GuiSystemTest, NothingOutlivesShutdown) {
    buildScene(2);
    runFrames(2);
    // The two window caches account for only two textures, so this makes sure that the loop below
    // also covers others.
    ASSERT_GT(engine.textures().size(), 2u);
    shutDown();
    // The engine keeps its record of a texture after release, so 0 here would mean a leak and 2 a
    // double release.
    for (const auto& t : engine.textures()) EXPECT_EQ(t->releases(), 1) << t->name();
    EXPECT_EQ(engine.liveResources(), 0u);
}

TEST_F(GuiSystemTest, ADisplayResizeReachesTheGuiAndFontsRemakeTheirTextures) {
    buildScene(1);
    // One frame before the resize, so that textures from the old display size exist and their
    // release is checked at the end.
    runFrames(1);
    CEGUI::System::getSingleton().notifyDisplaySizeChanged(CEGUI::Sizef(1024, 768));
    EXPECT_EQ(renderer->getDefaultRenderTarget().getArea(), CEGUI::Rectf(0, 0, 1024, 768));
    // buildScene gives root no size, so this shows its default size following the display.
    EXPECT_EQ(root->getPixelSize(), CEGUI::Sizef(1024, 768));
    runFrames(2);
    shutDown();
    for (const auto& t : engine.textures()) EXPECT_EQ(t->releases(), 1) << t->name();
}

TEST_F(GuiSystemTest, WithoutRenderTargetsWindowsAreDrawnUncachedOntoTheScreen) {
    // Set before buildScene so that no window gets a target first, and 1000 times so that later
    // attempts fail as well.
    engine.failNext("Texture_CreateRenderTarget", 1000);
    buildScene(2);
    runFrames(2);
    for (CEGUI::Window* w : frameWindows) EXPECT_EQ(cacheOf(w), nullptr) << w->getName();
    const auto batches = batchesOfLastFrame();
    ASSERT_FALSE(batches.empty());
    for (const rec::Call* c : batches) EXPECT_EQ(c->scene, 0) << c->str();
    // The only scenes left are the ones frame() opens on the screen.
    for (const rec::Call* c : engine.callsNamed("Graph_BeginScene"))
        EXPECT_EQ(c->str(), "Graph_BeginScene(null)");
}

}  // namespace

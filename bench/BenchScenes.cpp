// BenchScenes.cpp - the benchmark's scenes, each the demo scene changed or
// added to with CEGUI calls only.
#include "BenchScenes.h"

#include "SampleLayouts.h"

#include "DemoListItem.h"
#include "DemoScene.h"

#include <CEGUI/CEGUI.h>

#include <cstring>

namespace bench {

namespace {

// One row of the name table that sceneName and sceneFromName scan in opposite directions.
struct Named {
    Scene scene;
    const char* name;
};

// Each Scene has a row here, Fractional included, so that scene can be asked for by name although
// kScenes leaves it out. A Scene without a row would be named "?" and could not be found by its
// name.
constexpr Named kNames[] = {{Scene::Demo, "demo"},
                            {Scene::Windows30, "windows30"},
                            {Scene::List1000, "list1000"},
                            {Scene::Text, "text"},
                            {Scene::Uncached, "uncached"},
                            {Scene::Fractional, "fractional"}};

// Dereferences the root window without a check, so the GUI context must already have one;
// buildScene calls createDemoScene before any helper that uses this.
CEGUI::Window& root() {
    return *CEGUI::System::getSingleton().getDefaultGUIContext().getRootWindow();
}

// Names need to be unique only among siblings, which is why each frame can have its own "Join" and
// "Ready". The window tree holds the new window; callers only borrow the reference.
CEGUI::Window& create(const char* type, const CEGUI::String& name, CEGUI::Window& parent,
                      const CEGUI::URect& area, const CEGUI::String& text = "") {
    CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow(type, name);
    w->setArea(area);
    w->setText(text);
    parent.addChild(w);
    return *w;
}

// With every scale at zero the offsets alone count, so the rectangle keeps its size whatever the
// parent's size is.
CEGUI::URect pixels(float left, float top, float right, float bottom) {
    using CEGUI::UDim;
    return CEGUI::URect(UDim(0, left), UDim(0, top), UDim(0, right), UDim(0, bottom));
}

void thirtyWindows() {
    root().getChild("Demo7")->setVisible(false);
    for (int i = 0; i < 30; ++i) {
        // Six columns 132 apart and five rows 118 apart. The last window, i = 29, is in column 5
        // and row 4, at (666, 478), and ends at (794, 590), just inside an 800x600 screen.
        const float x = 6.0f + static_cast<float>(i % 6) * 132.0f;
        const float y = 6.0f + static_cast<float>(i / 6) * 118.0f;
        const CEGUI::String n = CEGUI::PropertyHelper<int>::toString(i + 1);
        CEGUI::Window& frame = create("TaharezLook/FrameWindow", "Frame" + n, root(),
                                      pixels(x, y, x + 128.0f, y + 112.0f), "Window " + n);
        create("TaharezLook/Label", "Label", frame, pixels(6, 4, 116, 22), "Player " + n);
        create("TaharezLook/Checkbox", "Ready", frame, pixels(8, 24, 116, 42), "Ready");
        create("TaharezLook/Button", "Join", frame, pixels(8, 48, 112, 72), "Join");
    }
}

void thousandRows() {
    auto* list = static_cast<CEGUI::MultiColumnList*>(root().getChild("Demo7/Window2/MultiColumnList"));
    // The rows the demo already put in the list count towards the 1000, and the numbering goes on
    // from them: with 20 rows present, the first one added is "Server 21".
    while (list->getRowCount() < 1000) {
        const CEGUI::String n = CEGUI::PropertyHelper<uint>::toString(list->getRowCount() + 1);
        // addRow returns the index where the row landed, which in a sorted list need not be the
        // last, so the other two columns are filled through it.
        const uint row = list->addRow(new DemoListItem("Server " + n), 0);
        list->setItem(new DemoListItem("host" + n + ".example"), 1, row);
        list->setItem(new DemoListItem(n + "ms"), 2, row);
    }
}

void textWindow() {
    static const char* const sentences[] = {
        "The caravan reached the river before the second bell, and the ferryman asked for "
        "twice the usual fare. ",
        "Nobody in Tamblin remembers who first drew the map of the hill roads, but every "
        "guide still carries a copy. ",
        "[colour='FFFFD060']Tip:[colour='FFFFFFFF'] hold the map key to see where your "
        "friends are waiting. ",
        "Rain in the valley makes the bridges slippery; carts move at half speed until the "
        "weather clears. ",
        "The lighthouse keeper trades lamp oil for news from the capital and tells every "
        "story twice. ",
    };
    CEGUI::String text;
    // Each paragraph starts one sentence later than the one before: paragraph 1 runs 1, 2, 3, 4,
    // 0, and paragraph 5 is back to the order of paragraph 0.
    for (int paragraph = 0; paragraph < 6; ++paragraph) {
        for (int s = 0; s < 5; ++s) text += sentences[(paragraph + s) % 5];
        text += "\n\n";
    }
    CEGUI::Window& frame = create("TaharezLook/FrameWindow", "Reading", root(),
                                  pixels(60, 30, 740, 570), "Chronicle of Tamblin");
    // The right and bottom edges have scale 1 and offset -10, so the text stays 10 pixels inside
    // the frame's far edges whatever the frame's size.
    CEGUI::Window& body = create("TaharezLook/StaticText", "Body", frame,
                                 CEGUI::URect(CEGUI::UDim(0, 10), CEGUI::UDim(0, 8),
                                              CEGUI::UDim(1, -10), CEGUI::UDim(1, -10)),
                                 text);
    body.setProperty("HorzFormatting", "WordWrapLeftAligned");
    body.setProperty("VertFormatting", "TopAligned");
}

// Changes the setting on the immediate children of Demo7 only, not on Demo7 itself or on deeper
// windows.
void uncached() {
    CEGUI::Window* demo = root().getChild("Demo7");
    for (std::size_t i = 0; i < demo->getChildCount(); ++i)
        demo->getChildAtIdx(i)->setUsingAutoRenderingSurface(false);
}

// Each window's left and top at .5 and its right and bottom at .9, or the
// other way round; the clipping of its frame, the size of its texture and
// where its close button lands all depend on how those edges are rounded.
void fractionalWindows() {
    root().getChild("Demo7")->setVisible(false);
    struct Placed {
        const char* name;
        float left, top, right, bottom;
        bool cached;
    };
    // The Half windows are 260.4 by 200.4 and the Nine windows 260.6 by 200.6, so their sizes fall
    // on either side of a half pixel as well. No two of the four overlap.
    constexpr Placed kPlaced[] = {{"CachedHalf", 10.5f, 10.5f, 270.9f, 210.9f, true},
                                  {"CachedNine", 300.9f, 10.9f, 561.5f, 211.5f, true},
                                  {"UncachedHalf", 10.5f, 300.5f, 270.9f, 500.9f, false},
                                  {"UncachedNine", 300.9f, 300.9f, 561.5f, 501.5f, false}};
    for (const Placed& p : kPlaced) {
        CEGUI::Window& frame = create("TaharezLook/FrameWindow", p.name, root(),
                                      pixels(p.left, p.top, p.right, p.bottom), p.name);
        // Left on, pixel alignment would let CEGUI round the frame's position, and the fractions
        // under test would be lost.
        frame.setProperty("PixelAligned", "false");
        frame.setUsingAutoRenderingSurface(p.cached);
        create("TaharezLook/Button", "Join", frame, pixels(8, 30, 112, 54), "Join");
        create("TaharezLook/Checkbox", "Ready", frame, pixels(8, 150, 112, 172), "Ready");
    }
}

}  // namespace

const char* sceneName(Scene scene) {
    for (const Named& n : kNames)
        if (n.scene == scene) return n.name;
    return "?";
}

// The match is exact and case-sensitive; on false, scene is left as it was.
bool sceneFromName(const std::string& name, Scene& scene) {
    for (const Named& n : kNames) {
        if (name == n.name) {
            scene = n.scene;
            return true;
        }
    }
    return false;
}

// This order is also the order of runs and table rows in the comparison when no --scenes is given.
std::vector<std::string> benchSceneNames() {
    std::vector<std::string> names;
    for (const Scene s : kScenes) names.emplace_back(sceneName(s));
    for (const std::string& s : sampleLayoutNames()) names.push_back(s);
    return names;
}

// Accepts more than benchSceneNames lists, since "fractional" is found in the name table. The
// local scene only receives the unused result.
bool isSceneName(const std::string& name) {
    Scene scene;
    return sceneFromName(name, scene) || isSampleLayout(name);
}

// The name table is tried first, so a sample layout of the same name would be hidden by it. Any
// other name goes to buildSampleLayout unchecked.
void buildScene(const std::string& name) {
    Scene scene;
    if (sceneFromName(name, scene))
        buildScene(scene);
    else
        buildSampleLayout(name);
}

// The demo scene is built in every case, because the variants look up its windows under the root
// and then hide, fill or cover them.
void buildScene(Scene scene) {
    createDemoScene();
    switch (scene) {
        case Scene::Demo: break;
        case Scene::Windows30: thirtyWindows(); break;
        case Scene::List1000: thousandRows(); break;
        case Scene::Text: textWindow(); break;
        case Scene::Uncached: uncached(); break;
        case Scene::Fractional: fractionalWindows(); break;
    }
}

}  // namespace bench

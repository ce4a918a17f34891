// ProbeMain.cpp - orlith-scene-probe: builds the demo scene on CEGUI's Null
// renderer at the demo's 800x600 and prints where the widgets the window test
// clicks are, so that test follows the layout instead of hard-coding it.
//
// usage: orlith-scene-probe --datafiles DIR [--item TEXT] [--text TEXT]
// Prints lines "NAME LEFT TOP RIGHT BOTTOM" (visible screen pixels):
//   combobox-button   the combo box's drop-down button
//   combobox-editbox  the combo box's text field
//   combobox-list     the opened drop list
//   combobox-item     the row of the item TEXT (default "Combobox Item 3") in the opened list
//   editbox           the first edit box of the layout that is not part of another widget
//   window1           the first frame window ("Game Settings")
//   window1-close     its close button
//   reopen            the button that brings closed windows back (hidden at first)
// and "text-width TEXT PIXELS" for the edit box's font (default text "Grüße").
#include "DemoDataProvider.h"
#include "DemoScene.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

#include <cstdio>
#include <string>

namespace {

void printRect(const char* name, const CEGUI::Rectf& r) {
    std::printf("%s %d %d %d %d\n", name, static_cast<int>(r.left()), static_cast<int>(r.top()),
                static_cast<int>(r.right()), static_cast<int>(r.bottom()));
}

// Depth first, children in order; the widgets' own parts are skipped.
CEGUI::Window* findEditbox(CEGUI::Window* window) {
    for (std::size_t i = 0; i < window->getChildCount(); ++i) {
        CEGUI::Window* child = window->getChildAtIdx(i);
        if (child->isAutoWindow())
            continue;
        if (child->getType() == "TaharezLook/Editbox")
            return child;
        if (CEGUI::Window* found = findEditbox(child))
            return found;
    }
    return nullptr;
}

// The screen rows the item covers in the opened list, found by hit testing so
// the item heights and any scrolling come from CEGUI itself.
bool itemRect(CEGUI::ComboDropList* list, const CEGUI::ListboxItem* item, CEGUI::Rectf& out) {
    const CEGUI::Rectf area = list->getOuterRectClipper();
    const float x = (area.left() + area.right()) / 2.0f;
    bool found = false;
    for (float y = area.top(); y < area.bottom(); y += 1.0f) {
        if (list->getItemAtPoint(CEGUI::Vector2f(x, y)) != item)
            continue;
        if (!found)
            out = CEGUI::Rectf(area.left(), y, area.right(), y + 1.0f);
        out.bottom(y + 1.0f);
        found = true;
    }
    return found;
}

int probe(const std::string& datafiles, const CEGUI::String& itemText, const CEGUI::String& text) {
    using namespace CEGUI;
    Window* root = System::getSingleton().getDefaultGUIContext().getRootWindow();
    auto* combobox = dynamic_cast<Combobox*>(root->getChild("Demo7/Window2/Combobox"));
    if (!combobox) {
        std::fprintf(stderr, "orlith-scene-probe: Demo7/Window2/Combobox is not a combo box (%s)\n",
                     datafiles.c_str());
        return 1;
    }
    printRect("combobox-button", combobox->getPushButton()->getOuterRectClipper());
    printRect("combobox-editbox", combobox->getEditbox()->getOuterRectClipper());

    combobox->showDropList();
    ComboDropList* list = combobox->getDropList();
    printRect("combobox-list", list->getOuterRectClipper());
    const ListboxItem* item = list->findItemWithText(itemText, nullptr);
    Rectf row;
    if (!item || !itemRect(list, item, row)) {
        std::fprintf(stderr, "orlith-scene-probe: no visible item '%s' in the drop list\n",
                     itemText.c_str());
        return 1;
    }
    printRect("combobox-item", row);
    combobox->hideDropList();

    Window* editbox = findEditbox(root);
    if (!editbox) {
        std::fprintf(stderr, "orlith-scene-probe: the layout has no edit box\n");
        return 1;
    }
    printRect("editbox", editbox->getOuterRectClipper());
    auto* window1 = dynamic_cast<FrameWindow*>(root->getChild("Demo7/Window1"));
    if (!window1) {
        std::fprintf(stderr, "orlith-scene-probe: Demo7/Window1 is not a frame window\n");
        return 1;
    }
    printRect("window1", window1->getOuterRectClipper());
    printRect("window1-close", window1->getCloseButton()->getOuterRectClipper());
    printRect("reopen", root->getChild("Demo7/Reopen")->getUnclippedOuterRect().get());
    const Font* font = editbox->getFont();
    std::printf("text-width %s %d\n", text.c_str(),
                font ? static_cast<int>(font->getTextExtent(text) + 0.5f) : 0);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::string datafiles;
    std::string item = "Combobox Item 3";
    std::string text = "Grüße";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--datafiles")
            datafiles = argv[i + 1];
        else if (arg == "--item")
            item = argv[i + 1];
        else if (arg == "--text")
            text = argv[i + 1];
    }
    if (datafiles.empty() || argc % 2 == 0) {
        std::fprintf(stderr, "usage: orlith-scene-probe --datafiles DIR [--item TEXT] [--text TEXT]\n");
        return 2;
    }
    int status = 1;
    CEGUI::NullRenderer* renderer = nullptr;
    std::unique_ptr<DemoDataProvider> provider;
    try {
        renderer = &CEGUI::NullRenderer::create();
        renderer->setDisplaySize(CEGUI::Sizef(800, 600));
        provider = DemoDataProvider::createSystem(*renderer, datafiles, "FreeImageImageCodec",
                                                  "orlith-scene-probe-CEGUI.log");
        createDemoScene();
        status = probe(datafiles, reinterpret_cast<const CEGUI::utf8*>(item.c_str()),
                       reinterpret_cast<const CEGUI::utf8*>(text.c_str()));
    } catch (const CEGUI::Exception& e) {
        std::fprintf(stderr, "orlith-scene-probe: %s\n", e.getMessage().c_str());
    }
    if (CEGUI::System::getSingletonPtr())
        CEGUI::System::destroy();
    if (renderer)
        CEGUI::NullRenderer::destroy(*renderer);
    provider.reset();
    return status;
}

// DemoSceneTest.cpp - the demo scene built from the demo's data files over
// the recording engine: what the combo box and the server list hold, the
// skin's brush on every item, and reuse of resources that already exist.
#include "DemoListItem.h"
#include "DemoScene.h"
#include "HostTest.h"

#include <CEGUI/CEGUI.h>

#include <set>
#include <string>
#include <vector>

namespace {

class SceneTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        serveData();
        startGui();
        createDemoScene();
    }

    static CEGUI::GUIContext& gui() { return CEGUI::System::getSingleton().getDefaultGUIContext(); }
    static CEGUI::Window& root() { return *gui().getRootWindow(); }
    static CEGUI::Combobox& combo() {
        return dynamic_cast<CEGUI::Combobox&>(*root().getChild("Demo7/Window2/Combobox"));
    }
    static CEGUI::MultiColumnList& list() {
        return dynamic_cast<CEGUI::MultiColumnList&>(*root().getChild("Demo7/Window2/MultiColumnList"));
    }

    // The item is the demo's own and carries the skin's selection brush.
    static void expectDemoItem(const CEGUI::ListboxItem* item) {
        ASSERT_NE(item, nullptr);
        EXPECT_NE(dynamic_cast<const DemoListItem*>(item), nullptr);
        EXPECT_EQ(item->getSelectionBrushImage(),
                  &CEGUI::ImageManager::getSingleton().get("TaharezLook/MultiListSelectionBrush"));
        EXPECT_TRUE(item->isAutoDeleted());
        EXPECT_EQ(item->getID(), 0u);
        EXPECT_FALSE(item->isDisabled());
    }
};

TEST_F(SceneTest, BackgroundIsTheRootAndHoldsTheLayout) {
    CEGUI::Window& background = root();
    EXPECT_EQ(background.getName(), "background_wnd");
    EXPECT_EQ(background.getType(), "TaharezLook/StaticImage");
    EXPECT_EQ(background.getProperty("Image"), "BackgroundImage");
    EXPECT_EQ(background.getProperty("FrameEnabled"), "false");
    EXPECT_EQ(background.getProperty("BackgroundEnabled"), "false");
    EXPECT_EQ(background.getPixelSize(), CEGUI::Sizef(800, 600));
    for (const char* w : {"Demo7/Window1", "Demo7/Window2", "Demo7/Window3"})
        EXPECT_EQ(background.getChild(w)->getType(), "TaharezLook/FrameWindow") << w;

    EXPECT_EQ(gui().getDefaultFont()->getName(), "DejaVuSans-10");
    EXPECT_EQ(gui().getMouseCursor().getDefaultImage(),
              &CEGUI::ImageManager::getSingleton().get("TaharezLook/MouseArrow"));
    // The background picture was decoded at its real size.
    EXPECT_EQ(CEGUI::ImageManager::getSingleton().get("BackgroundImage").getRenderedSize(),
              CEGUI::Sizef(800, 600));
}

TEST_F(SceneTest, ComboboxHoldsTenItemsInOrder) {
    ASSERT_EQ(combo().getItemCount(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        const CEGUI::ListboxItem* item = combo().getListboxItemFromIndex(i);
        expectDemoItem(item);
        EXPECT_EQ(item->getText(), "Combobox Item " + std::to_string(i + 1));
    }
}

TEST_F(SceneTest, ServerListHasFiveRowsOfOwnItems) {
    CEGUI::MultiColumnList& servers = list();
    ASSERT_EQ(servers.getColumnCount(), 3u);
    for (CEGUI::uint c = 0; c < 3; ++c) EXPECT_EQ(servers.getColumnID(c), c);
    ASSERT_EQ(servers.getRowCount(), 5u);

    std::set<const CEGUI::ListboxItem*> items;
    for (CEGUI::uint row = 0; row < 5; ++row) {
        EXPECT_EQ(servers.getRowID(row), 0u);
        for (CEGUI::uint column = 0; column < 3; ++column) {
            const CEGUI::ListboxItem* item =
                servers.getItemAtGridReference(CEGUI::MCLGridRef(row, column));
            expectDemoItem(item);
            items.insert(item);
        }
    }
    EXPECT_EQ(items.size(), 15u);

    const auto text = [&](CEGUI::uint column, CEGUI::uint row) {
        return servers.getItemAtGridReference(CEGUI::MCLGridRef(row, column))->getText();
    };
    EXPECT_EQ(text(0, 0), "Laggers World");
    EXPECT_EQ(text(2, 0), "[colour='FFFF0000']1000ms");
    EXPECT_EQ(text(0, 3), "Fake IPs");
    EXPECT_EQ(text(0, 4), "Yet Another Game Server");
    EXPECT_EQ(text(2, 4), "[colour='FFFF6600']284ms");
}

// Every load finds what an earlier one made under the same name and uses
// it: building the scene again fails nowhere and makes no second skin,
// font or background picture.
TEST_F(SceneTest, ExistingResourcesAreReused) {
    CEGUI::Scheme* scheme = &CEGUI::SchemeManager::getSingleton().get("TaharezLook");
    CEGUI::Font* font = gui().getDefaultFont();
    const CEGUI::Image* background = &CEGUI::ImageManager::getSingleton().get("BackgroundImage");
    const CEGUI::uint images = CEGUI::ImageManager::getSingleton().getImageCount();
    engine.clearLog();

    ASSERT_NO_THROW(createDemoScene());

    EXPECT_EQ(&CEGUI::SchemeManager::getSingleton().get("TaharezLook"), scheme);
    EXPECT_EQ(gui().getDefaultFont(), font);
    EXPECT_EQ(&CEGUI::FontManager::getSingleton().get("DejaVuSans-10"), font);
    EXPECT_EQ(&CEGUI::ImageManager::getSingleton().get("BackgroundImage"), background);
    EXPECT_EQ(CEGUI::ImageManager::getSingleton().getImageCount(), images);
    EXPECT_EQ(engine.count("Texture_Load"), 0u) << "no image was decoded again";
    EXPECT_EQ(combo().getItemCount(), 10u);
}

}  // namespace

// TaharezGuiTest.h - the bridge tests' fixture: a real CEGUI system over the
// renderer module and the recording engine, CEGUI's TaharezLook scheme from
// its installed data, its log named after the test, and an 800 x 600 root.
#ifndef ORLITH_TESTS_SYSTEM_TAHAREZ_GUI_TEST_H
#define ORLITH_TESTS_SYSTEM_TAHAREZ_GUI_TEST_H

#include "RecordingTest.h"

namespace CEGUI {
class DefaultLogger;
class GUIContext;
class Window;
}  // namespace CEGUI

class TaharezGuiTest : public RecordingTest {
protected:
    void SetUp() override;
    // Destroys the CEGUI system: what holds CEGUI objects goes first.
    void TearDown() override;

    static CEGUI::GUIContext& gui();
    // A window of `type` at (l, t)-(r, b) in its parent, in pixels.
    static CEGUI::Window* make(const char* type, const char* id, CEGUI::Window* parent, float l,
                               float t, float r, float b);

    CEGUI::DefaultLogger* logger = nullptr;
    CEGUI::Window* root = nullptr;
};

#endif

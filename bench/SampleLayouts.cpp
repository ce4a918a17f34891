// SampleLayouts.cpp - which schemes, fonts and imagesets each sample layout
// needs, and an Editbox that accepts any text, since Debian's CEGUI is built
// without a regular-expression matcher and every Spinner gives its edit box
// a validation string.
#include "SampleLayouts.h"

#include <CEGUI/CEGUI.h>

#include <initializer_list>

namespace bench {

namespace {

// One row per layout, read by find and buildSampleLayout. The lists hold no strings of their own:
// each points at a backing array that lives as long as its row in the static table. So hand out
// pointers to rows, and don't fill a Sample that outlives the braces it was copied from.
struct Sample {
    // The key find compares, and the scene name callers pass.
    const char* name;
    // Given whole, since the extension can't be derived from the name: Console is a .wnd, the
    // others are .layout.
    const char* file;
    // Without extension, and loaded in this order.
    std::initializer_list<const char*> schemes;
    std::initializer_list<const char*> imagesets;  // beyond the schemes'
    std::initializer_list<const char*> fonts;      // beyond the schemes'
    // Without extension: "Jura-13" is loaded from Jura-13.font.
    const char* font;                              // the default font
    // Null leaves the context's cursor image as it is.
    const char* cursor;                            // the mouse cursor's image
};

// The overviews show Generic widgets too; GameMenu and the HUD are made of
// them. WindowsLook and Vanilla bring no font: DejaVuSans-12 is loaded.
const Sample kSamples[] = {
    {"Console", "Console.wnd", {"TaharezLook"}, {}, {"DejaVuSans-10"}, "DejaVuSans-12",
     "TaharezLook/MouseArrow"},
    {"Demo8", "Demo8.layout", {"TaharezLook"}, {}, {}, "DejaVuSans-12", "TaharezLook/MouseArrow"},
    {"DragDropDemo", "DragDropDemo.layout", {"WindowsLook"}, {"DriveIcons.imageset"}, {},
     "DejaVuSans-12", "WindowsLook/MouseArrow"},
    {"EffectsDemo", "EffectsDemo.layout", {"TaharezLook", "VanillaSkin"}, {}, {}, "DejaVuSans-12",
     "TaharezLook/MouseArrow"},
    {"FontDemo", "FontDemo.layout", {"VanillaSkin"}, {}, {}, "DejaVuSans-12",
     "Vanilla-Images/MouseArrow"},
    {"GameMenu", "GameMenu.layout", {"Generic", "GameMenu"}, {}, {}, "Jura-13", nullptr},
    {"HUDDemoGameOver", "HUDDemoGameOver.layout", {"Generic", "HUDDemo"}, {}, {}, "GreatVibes-22",
     nullptr},
    {"HUDDemoIngame", "HUDDemoIngame.layout", {"Generic", "HUDDemo"}, {}, {}, "GreatVibes-22",
     nullptr},
    {"SampleBrowser", "SampleBrowser.layout", {"Generic", "SampleBrowser"}, {}, {},
     "DejaVuSans-12", nullptr},
    {"SampleBrowserLoadScreen", "SampleBrowserLoadScreen.layout", {"SampleBrowser"}, {}, {},
     "DejaVuSans-12", nullptr},
    {"TabControlDemo", "TabControlDemo.layout", {"TaharezLook"}, {}, {}, "DejaVuSans-12",
     "TaharezLook/MouseArrow"},
    {"TabPage", "TabPage.layout", {"TaharezLook"}, {}, {}, "DejaVuSans-12",
     "TaharezLook/MouseArrow"},
    {"TabPage1", "TabPage1.layout", {"TaharezLook"}, {}, {}, "DejaVuSans-12",
     "TaharezLook/MouseArrow"},
    {"TabPage2", "TabPage2.layout", {"TaharezLook"}, {}, {}, "DejaVuSans-12",
     "TaharezLook/MouseArrow"},
    {"TaharezLookOverview", "TaharezLookOverview.layout", {"TaharezLook", "Generic"}, {}, {},
     "DejaVuSans-12", "TaharezLook/MouseArrow"},
    {"TextDemo", "TextDemo.layout", {"TaharezLook"}, {}, {}, "DejaVuSans-12",
     "TaharezLook/MouseArrow"},
    {"TreeDemoTaharez", "TreeDemoTaharez.layout", {"TaharezLook"}, {}, {}, "DejaVuSans-12",
     "TaharezLook/MouseArrow"},
    {"VanillaConsole", "VanillaConsole.layout", {"VanillaSkin"}, {}, {}, "DejaVuSans-12",
     "Vanilla-Images/MouseArrow"},
    {"VanillaLookOverview", "VanillaLookOverview.layout", {"VanillaSkin", "TaharezLook", "Generic"},
     {}, {}, "DejaVuSans-12", "Vanilla-Images/MouseArrow"},
    {"VanillaWindows", "VanillaWindows.layout", {"VanillaSkin"}, {}, {}, "DejaVuSans-12",
     "Vanilla-Images/MouseArrow"},
    {"application_templates", "application_templates.layout", {"TaharezLook"}, {}, {},
     "DejaVuSans-12", "TaharezLook/MouseArrow"},
};

// Exact, case-sensitive match by a linear scan. The pointer is into the static table, so it stays
// valid; null means there is no such layout.
const Sample* find(const std::string& name) {
    for (const Sample& s : kSamples)
        if (name == s.name) return &s;
    return nullptr;
}

// Keeps the expression only to hand it back; it is never compiled or consulted, so a malformed one
// passes unnoticed.
class AcceptAll : public CEGUI::RegexMatcher {
public:
    void setRegexString(const CEGUI::String& regex) override { d_regex = regex; }
    const CEGUI::String& getRegexString() const override { return d_regex; }
    // Valid for any text, empty included, and even before an expression is set; a Spinner's box
    // therefore takes letters as well as digits.
    MatchState getMatchStateOfString(const CEGUI::String&) const override { return MS_VALID; }

private:
    CEGUI::String d_regex;
};

// Made by the factory of CEGUI's Editbox type, so every edit box a layout or
// a Spinner makes has a matcher before its validation string is set.
class AcceptAllEditbox : public CEGUI::Editbox {
public:
    static const CEGUI::String WidgetTypeName;

    // The matcher is a member, so it is already constructed when the body runs and each box keeps
    // its own expression.
    AcceptAllEditbox(const CEGUI::String& type, const CEGUI::String& name)
        : CEGUI::Editbox(type, name) {
        setValidator(&d_matcher);
    }

private:
    AcceptAll d_matcher;
};

// The same name as the base's, so the new factory takes the place of the stock one and types
// mapped to it by name get this class.
const CEGUI::String AcceptAllEditbox::WidgetTypeName = CEGUI::Editbox::WidgetTypeName;

// Affects only edit boxes created afterwards, so it must run before a layout is loaded. Removal
// comes first because CEGUI refuses a second factory under a registered name; this also lets the
// function run again for a further layout.
void acceptAllEditboxes() {
    CEGUI::WindowFactoryManager& factories = CEGUI::WindowFactoryManager::getSingleton();
    factories.removeFactory(CEGUI::Editbox::WidgetTypeName);
    factories.addWindowType<AcceptAllEditbox>();
}

}  // namespace

// Built once, on the first call, in table order; the reference stays good until the program exits.
const std::vector<std::string>& sampleLayoutNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n;
        for (const Sample& s : kSamples) n.emplace_back(s.name);
        return n;
    }();
    return names;
}

bool isSampleLayout(const std::string& name) { return find(name) != nullptr; }

// Everything a layout refers to by name is loaded before the layout itself. "Console", for
// example, loads TaharezLook.scheme, then DejaVuSans-10.font, then DejaVuSans-12.font as the
// default, sets the TaharezLook/MouseArrow cursor and last loads Console.wnd.
void buildSampleLayout(const std::string& name) {
    const Sample* sample = find(name);
    // Checked before anything is changed, so an unknown name leaves factories and GUI untouched.
    if (!sample) throw CEGUI::UnknownObjectException("no sample layout '" + name + "'");
    acceptAllEditboxes();
    for (const char* scheme : sample->schemes)
        CEGUI::SchemeManager::getSingleton().createFromFile(CEGUI::String(scheme) + ".scheme");
    // These entries carry their extension already, unlike schemes and fonts.
    for (const char* imageset : sample->imagesets)
        CEGUI::ImageManager::getSingleton().loadImageset(imageset);
    for (const char* font : sample->fonts)
        CEGUI::FontManager::getSingleton().createFromFile(CEGUI::String(font) + ".font");
    CEGUI::GUIContext& gui = CEGUI::System::getSingleton().getDefaultGUIContext();
    // A font that a scheme has already made is returned rather than loaded twice. The manager
    // keeps ownership; the context only gets its address.
    gui.setDefaultFont(&CEGUI::FontManager::getSingleton().createFromFile(
        CEGUI::String(sample->font) + ".font"));
    if (sample->cursor) gui.getMouseCursor().setDefaultImage(sample->cursor);
    // The layout is loaded before the root is set, so if loading throws, the old root stays,
    // though the default font and cursor have already changed.
    gui.setRootWindow(CEGUI::WindowManager::getSingleton().loadLayoutFromFile(sample->file));
}

}  // namespace bench

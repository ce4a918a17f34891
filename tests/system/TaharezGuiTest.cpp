// TaharezGuiTest.cpp - see TaharezGuiTest.h.
#include "TaharezGuiTest.h"

#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>

#include <CEGUI/CEGUI.h>

#include <string>

void TaharezGuiTest::SetUp() {
    RecordingTest::SetUp();
    CEGUI::Exception::setStdErrEnabled(false);
    // The scheme loaded below needs its files from these directories, so they are served before
    // the system starts.
    for (const char* dir : {"schemes", "imagesets", "fonts", "looknfeel"})
        engine.serveDirectory(std::string(CEGUI_DATAFILES) + "/" + dir);
    // CEGUI uses a logger that already exists instead of making its own, so this one comes before
    // bootstrapSystem().
    logger = new CEGUI::DefaultLogger();
    // A parameterised test's name has a slash before its parameter: Name/easy_right becomes
    // Name_easy_right, a file name without a directory.
    std::string log = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : log)
        if (c == '/') c = '_';
    logger->setLogFilename(log + ".log");
    CEGUI::OrlithRenderer::bootstrapSystem();
    CEGUI::SchemeManager::getSingleton().createFromFile("TaharezLook.scheme");
    gui().setDefaultFont("DejaVuSans-12");
    root = make("DefaultWindow", "root", nullptr, 0, 0, 800, 600);
    gui().setRootWindow(root);
}

void TaharezGuiTest::TearDown() {
    // The system may still log while it shuts down, so the logger is deleted after it.
    CEGUI::OrlithRenderer::destroySystem();
    delete logger;
    RecordingTest::TearDown();
}

CEGUI::GUIContext& TaharezGuiTest::gui() {
    return CEGUI::System::getSingleton().getDefaultGUIContext();
}

CEGUI::Window* TaharezGuiTest::make(const char* type, const char* id, CEGUI::Window* parent,
                                    float l, float t, float r, float b) {
    CEGUI::Window* w = CEGUI::WindowManager::getSingleton().createWindow(type, id);
    w->setArea(CEGUI::URect(CEGUI::UDim(0, l), CEGUI::UDim(0, t), CEGUI::UDim(0, r), CEGUI::UDim(0, b)));
    // Without a parent the window stays detached, as the root does until it is set.
    if (parent) parent->addChild(w);
    return w;
}

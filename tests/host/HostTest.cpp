// HostTest.cpp - the host fixture.
#include "HostTest.h"

#include "FrameFunction.h"

#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <CEGUI/CEGUI.h>

#include <filesystem>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {
// Gives a test either the demo's data as built or a temporary copy with one file left out, then
// sets up CEGUI over the engine. startGui adds resource paths but serves no directory, so the data
// must be served before CEGUI loads from it. The copy's path and the GUI pointers are kept in
// members so that TearDown can undo both.
const char* const directories[] = {"schemes",  "imagesets", "fonts",
                                   "layouts",  "looknfeel", "xml_schemas"};
}  // namespace

void HostTest::TearDown() {
    stopGui();
    if (!copy_.empty()) fs::remove_all(copy_);
    RecordingTest::TearDown();
}

void HostTest::serveData() {
    for (const char* d : directories) engine.serveDirectory(std::string(ORLITH_DEMO_DATAFILES) + "/" + d);
}

void HostTest::serveDataWithout(const std::string& hidden) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // Parameterized tests have slashes in their names, which would add directory levels to the
    // path: "Rows/A.B/0" becomes "Rows_A.B_0".
    for (char& c : name)
        if (c == '/') c = '_';
    // The process id keeps runs of the same test at the same time (two build
    // trees on one machine) out of each other's copy.
    copy_ = (fs::temp_directory_path() /
             ("orlith-host-" + std::to_string(::getpid()) + "-" + name)).string();
    // Clears leftovers of an earlier run that had the same process id; create_symlink throws when
    // the link already exists.
    fs::remove_all(copy_);
    bool found = false;
    for (const char* d : directories) {
        const fs::path from = fs::path(ORLITH_DEMO_DATAFILES) / d, to = fs::path(copy_) / d;
        fs::create_directories(to);
        for (const fs::directory_entry& file : fs::directory_iterator(from)) {
            if (fs::path(d) / file.path().filename() == fs::path(hidden)) {
                found = true;
                continue;
            }
            fs::create_symlink(file.path(), to / file.path().filename());
        }
        engine.serveDirectory(to.string());
    }
    // A misspelt name would hide nothing and leave the test running on complete data. ASSERT
    // leaves only this function, so the caller still continues.
    ASSERT_TRUE(found) << hidden << " is not among the demo's data files";
}

void HostTest::startGui() {
    olt::System_SetState(olt::OLT_INT_SCREEN_WIDTH, 800);
    olt::System_SetState(olt::OLT_INT_SCREEN_HEIGHT, 600);
    renderer_ = CEGUI::OrlithRenderer::create();
    provider_ = new CEGUI::OrlithResourceProvider;
    codec_ = new CEGUI::OrlithImageCodec;
    CEGUI::System::create(*renderer_, provider_, nullptr, codec_, nullptr, "", "CEGUI.log");
    for (const char* d : {"datafiles/schemes/", "datafiles/imagesets/", "datafiles/fonts/",
                          "datafiles/layouts/", "datafiles/looknfeel/", "datafiles/xml_schemas/"})
        provider_->addResourcePath(d);
    resetFramePump();  // a new GUI: nothing held, the pointer not yet placed
    engine.clearLog();
}

// The system goes before the renderer, provider and codec it uses. Clearing the pointers lets
// TearDown call this again after a test has done so without deleting twice.
void HostTest::stopGui() {
    if (CEGUI::System::getSingletonPtr()) CEGUI::System::destroy();
    CEGUI::OrlithRenderer::destroy(renderer_);
    delete provider_;
    delete codec_;
    renderer_ = nullptr;
    provider_ = nullptr;
    codec_ = nullptr;
}

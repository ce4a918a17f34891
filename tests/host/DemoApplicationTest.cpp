// DemoApplicationTest.cpp - the demo's whole run on the recording engine:
// the start-up order, the two early exits, the shutdown order, and what a
// user sees when a data file is missing or broken.
#include "DemoApplication.h"
#include "FrameFunction.h"
#include "HostTest.h"

#include <CEGUI/CEGUI.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Strings = std::vector<std::string>;

const Strings configuration = {
    "Engine_Create(32)",
    "System_SetState(CHAR 0, \"Orlith Game Engine - Tamblin\")",
    "System_SetState(BOOL_FUN 0, function)",
    "System_SetState(INT 1, 60)",
    "System_SetState(INT 2, 800)",
    "System_SetState(INT 3, 600)",
    "System_SetState(BOOL 5, true)",  // resizable
    "System_SetState(BOOL 8, true)",  // the skin's pointer only
    "System_Initiate()",
};

Strings lines(const std::string& text) {
    Strings out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class DemoTest : public HostTest {
protected:
    // Runs the demo and keeps what it wrote to stderr.
    int run() {
        ::testing::internal::CaptureStderr();
        const int status = runDemo();
        errors = lines(::testing::internal::GetCapturedStderr());
        return status;
    }

    std::size_t indexOf(const std::string& call) const {
        const Strings log = engine.log();
        return static_cast<std::size_t>(std::find(log.begin(), log.end(), call) - log.begin());
    }

    // Nothing of the run is left: no CEGUI system, no engine texture or file
    // data, and the engine released once, as the very last call.
    void expectAllTakenDown() const {
        EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
        EXPECT_EQ(engine.liveTextures(), 0);
        EXPECT_EQ(engine.liveResources(), 0u);
        EXPECT_EQ(engine.count("Engine_Release"), 1u);
        ASSERT_FALSE(engine.log().empty());
        EXPECT_EQ(engine.log().back(), "Engine_Release()");
    }

    Strings errors;
};

// The engine says why on stderr; the demo adds nothing but a failing status.
TEST_F(DemoTest, EngineThatCannotBeCreatedEndsTheRunAtOnceAndFails) {
    engine.failNext("Engine_Create");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(engine.log(), Strings{"Engine_Create(32)"});
    EXPECT_EQ(errors, Strings{});
}

TEST_F(DemoTest, EngineThatCannotInitiateIsReleasedWithoutCeguiAndFails) {
    engine.failNext("System_Initiate");
    EXPECT_EQ(run(), 1);
    Strings expected = configuration;
    expected.push_back("Engine_Release()");
    EXPECT_EQ(engine.log(), expected);
    EXPECT_EQ(CEGUI::System::getSingletonPtr(), nullptr);
    EXPECT_EQ(errors, Strings{});
}

TEST_F(DemoTest, NormalRunStartsDrawsAndTakesEverythingDown) {
    serveData();
    engine.frames.resize(3);

    EXPECT_EQ(run(), 0);
    EXPECT_EQ(errors, Strings{});

    const Strings log = engine.log();
    ASSERT_GE(log.size(), configuration.size());
    EXPECT_EQ(Strings(log.begin(), log.begin() + static_cast<long>(configuration.size())),
              configuration);
    EXPECT_EQ(engine.frameFunction(), &frameFunction);
    EXPECT_EQ(engine.title(), "Orlith Game Engine - Tamblin");
    EXPECT_EQ(engine.resourcePaths(),
              (Strings{"datafiles/schemes/", "datafiles/imagesets/", "datafiles/fonts/",
                       "datafiles/layouts/", "datafiles/looknfeel/", "datafiles/xml_schemas/"}));

    // The renderer reads the screen only after the engine is initiated, the
    // paths are in place before the first file is read, and the scene is
    // built before the loop runs.
    EXPECT_LT(indexOf("System_Initiate()"), indexOf("System_GetState(INT 2)"));
    EXPECT_LT(indexOf("Resource_AddPath(\"datafiles/xml_schemas/\")"),
              indexOf("Resource_Load(\"TaharezLook.scheme\")"));
    EXPECT_LT(indexOf("Resource_Load(\"Demo7Windows.layout\")"), indexOf("System_Start()"));
    EXPECT_EQ(engine.count("System_Start"), 1u);

    // Three frames, each drawing the GUI inside the screen's scene.
    EXPECT_EQ(engine.count("frame"), 3u);
    int screenBatches = 0;
    for (const rec::Call& c : engine.calls())
        if (c.name == "Graph_RenderBatch" && c.scene == 0) ++screenBatches;
    EXPECT_GT(screenBatches, 0);

    expectAllTakenDown();
    for (const auto& t : engine.textures()) EXPECT_EQ(t->releases(), 1) << t->name();
}

// A loop that ends in failure (a screenshot that could not be written) fails
// the run, after the full shutdown.
TEST_F(DemoTest, FailingLoopFailsTheRunAfterAFullShutdown) {
    serveData();
    engine.frames.resize(2);
    engine.failNext("System_Start");
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(errors, Strings{});
    EXPECT_EQ(engine.count("frame"), 2u);
    expectAllTakenDown();
}

// CEGUI logs through a logger that exists before it, so this one can reach
// into the running demo: once the system is up, every window update throws,
// which makes the first frame fail half way.
class FailingUpdates : public CEGUI::Logger {
public:
    void logEvent(const CEGUI::String& message, CEGUI::LoggingLevel) override {
        if (message.find("initialisation completed") == CEGUI::String::npos) return;
        CEGUI::GlobalEventSet::getSingleton().subscribeEvent(
            "Window/" + CEGUI::Window::EventUpdated, [](const CEGUI::EventArgs&) -> bool {
                CEGUI_THROW(CEGUI::InvalidRequestException("window update failed"));
            });
    }
    void setLogFilename(const CEGUI::String&, bool) override {}
};

TEST_F(DemoTest, ExceptionInAFrameEndsTheLoopAndTheRunFails) {
    serveData();
    engine.frames.resize(3);
    FailingUpdates logger;

    EXPECT_EQ(run(), 1);
    EXPECT_EQ(errors, Strings{"orlith-demo: window update failed"});
    EXPECT_EQ(engine.count("frame"), 1u) << "the loop stops after the failing frame";
    EXPECT_EQ(engine.sceneDepth(), 0);
    expectAllTakenDown();
}

struct BrokenData {
    const char* name;
    std::string hidden;      // a data file left out, or ""
    std::string layoutFrom;  // in the layout served, this text ...
    std::string layoutTo;    // ... is replaced by this
    std::string named;       // what the message must name, if anything
    std::string servedName = {};   // a data file served instead of the real one ...
    std::string servedBytes = {};  // ... with these bytes
};

class BrokenDataTest : public DemoTest, public ::testing::WithParamInterface<BrokenData> {};

// One line on stderr that names the culprit, a failing exit status, and
// still nothing left behind.
TEST_P(BrokenDataTest, ReportsOneLineAndStillTakesEverythingDown) {
    const BrokenData& c = GetParam();
    if (!c.hidden.empty()) {
        serveDataWithout(c.hidden);
    } else if (!c.servedName.empty()) {
        serveData();
        engine.serveFile(c.servedName, c.servedBytes);
    } else {
        serveData();
        std::ifstream in(std::string(ORLITH_DEMO_DATAFILES) + "/layouts/Demo7Windows.layout");
        std::ostringstream s;
        s << in.rdbuf();
        std::string layout = s.str();
        const std::size_t at = layout.find(c.layoutFrom);
        ASSERT_NE(at, std::string::npos);
        engine.serveFile("Demo7Windows.layout", layout.replace(at, c.layoutFrom.size(), c.layoutTo));
    }
    engine.frames.resize(1);

    EXPECT_NE(run(), 0);
    ASSERT_EQ(errors.size(), 1u) << ::testing::PrintToString(errors);
    EXPECT_EQ(errors[0].rfind("orlith-demo: ", 0), 0u) << errors[0];
    if (!c.named.empty()) {
        EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
    }
    EXPECT_EQ(engine.count("System_Start"), 0u);
    expectAllTakenDown();
}

INSTANTIATE_TEST_SUITE_P(
    DataFiles, BrokenDataTest,
    ::testing::Values(
        BrokenData{"missing_scheme", "schemes/TaharezLook.scheme", "", "", "TaharezLook.scheme"},
        BrokenData{"missing_font", "fonts/DejaVuSans-10.font", "", "", "DejaVuSans-10.font"},
        BrokenData{"missing_background", "imagesets/GPN-2000-001437.tga", "", "",
                   "GPN-2000-001437.tga"},
        BrokenData{"missing_layout", "layouts/Demo7Windows.layout", "", "", "Demo7Windows.layout"},
        // Files the scheme loads fail inside CEGUI with messages that name
        // no file ("XML Parsing error 'no element found' at line 1",
        // "OrlithTexture::loadFromMemory - Failed!"); the line names them.
        BrokenData{"missing_imageset", "imagesets/TaharezLook.imageset", "", "",
                   "data file 'TaharezLook.imageset' not found"},
        BrokenData{"missing_skin_picture", "imagesets/TaharezLook.png", "", "",
                   "data file 'TaharezLook.png' not found"},
        BrokenData{"damaged_skin_picture", "", "", "",
                   "data file 'TaharezLook.png' could not be decoded: not an image", "TaharezLook.png",
                   "\x89PNG but no more"},
        BrokenData{"empty_looknfeel", "", "", "",
                   "data file 'TaharezLook.looknfeel' could not be loaded: XML Parsing error",
                   "TaharezLook.looknfeel", ""},
        BrokenData{"damaged_background", "", "", "",
                   "data file 'GPN-2000-001437.tga' could not be decoded: ", "GPN-2000-001437.tga",
                   "not a picture"},
        // CEGUI frees a font's data itself, with delete[], when the font
        // fails: AddressSanitizer checks that it may.
        BrokenData{"empty_font_file", "", "", "", "DejaVuSans.ttf", "DejaVuSans.ttf", ""},
        BrokenData{"layout_without_combobox", "", "name=\"Combobox\"", "name=\"Choices\"",
                   "Demo7/Window2/Combobox"},
        BrokenData{"combobox_of_another_type", "", "TaharezLook/Combobox", "TaharezLook/Listbox",
                   "Demo7/Window2/Combobox"}),
    [](const ::testing::TestParamInfo<BrokenData>& param) { return std::string(param.param.name); });

}  // namespace

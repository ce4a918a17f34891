// ResourceProviderTest.cpp - OrlithResourceProvider: engine-owned file data,
// handed out and back exactly once; literal file names; groups ignored.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>
#include <stdexcept>

using CEGUI::OrlithResourceProvider;
using CEGUI::RawDataContainer;
using CEGUI::String;

namespace {

class ResourceProviderTest : public unit::UnitTest {
protected:
    OrlithResourceProvider provider;
};

std::string bytesOf(const RawDataContainer& data) {
    return std::string(reinterpret_cast<const char*>(data.getDataPtr()), data.getSize());
}

TEST_F(ResourceProviderTest, LoadsTheEnginesDataWhateverTheGroup) {
    engine.serveFile("a.scheme", "<Scheme/>");
    for (const char* group : {"", "schemes", "anything"}) {
        RawDataContainer data;
        provider.loadRawDataContainer("a.scheme", data, group);
        EXPECT_EQ(bytesOf(data), "<Scheme/>") << "group " << group;
        provider.unloadRawDataContainer(data);
    }
    EXPECT_EQ(engine.liveResources(), 0u);
}

TEST_F(ResourceProviderTest, PassesNamesAsUtf8) {
    engine.serveFile("sch\xC3\xB6n.font", "x");
    RawDataContainer data;
    provider.loadRawDataContainer(String(reinterpret_cast<const CEGUI::utf8*>("sch\xC3\xB6n.font")),
                                  data, "");
    EXPECT_EQ(bytesOf(data), "x");
    provider.unloadRawDataContainer(data);
}

TEST_F(ResourceProviderTest, AMissingFileGivesAnEmptyContainerAndNoError) {
    RawDataContainer data;
    EXPECT_NO_THROW(provider.loadRawDataContainer("missing.xml", data, ""));
    EXPECT_EQ(data.getDataPtr(), nullptr);
    EXPECT_EQ(data.getSize(), 0u);
    engine.clearLog();
    provider.unloadRawDataContainer(data);
    EXPECT_TRUE(engine.log().empty());
}

// The engine's data goes back at once; the container holds a copy that is
// CEGUI's to free, so that its own release may delete[] it.
TEST_F(ResourceProviderTest, UnloadFreesOnceAndEmptiesTheContainer) {
    engine.serveFile("a.xml", "<a/>");
    {
        RawDataContainer data;
        provider.loadRawDataContainer("a.xml", data, "");
        EXPECT_EQ(engine.count("Resource_Free"), 1u);
        EXPECT_EQ(engine.liveResources(), 0u);
        engine.clearLog();
        provider.unloadRawDataContainer(data);
        provider.unloadRawDataContainer(data);
        EXPECT_TRUE(engine.log().empty());
        EXPECT_EQ(data.getDataPtr(), nullptr);
        EXPECT_EQ(data.getSize(), 0u);
    }  // the container's own release finds nothing to delete[]
}

// CEGUI frees some containers itself, with delete[] (a font whose file is
// no font). Handing it the engine's malloc'd data was undefined behaviour:
// AddressSanitizer aborts on the mismatch.
TEST_F(ResourceProviderTest, CeguiMayFreeWhatItIsHandedItsOwnWay) {
    engine.serveFile("DejaVuSans.ttf", "not a font");
    {
        RawDataContainer data;
        provider.loadRawDataContainer("DejaVuSans.ttf", data, "");
        EXPECT_EQ(bytesOf(data), "not a font");
    }  // released by RawDataContainer's destructor, never given back
    EXPECT_EQ(engine.liveResources(), 0u);
}

// Which file a failure concerns: of the files being read when the first was
// given back with an exception in flight, the one opened last.
TEST_F(ResourceProviderTest, RemembersTheFileAFailureConcerns) {
    engine.serveFile("outer.scheme", "<Scheme/>");
    engine.serveFile("inner.imageset", "<Imageset/>");
    engine.serveFile("picture.png", "png");
    RawDataContainer outer, inner, picture, missing;
    provider.loadRawDataContainer("outer.scheme", outer, "");
    provider.loadRawDataContainer("inner.imageset", inner, "");
    provider.loadRawDataContainer("picture.png", picture, "");
    provider.unloadRawDataContainer(picture);  // read without fault
    EXPECT_EQ(provider.failedFile().name, "");
    try {
        throw std::runtime_error("bad element");
    } catch (...) {
        provider.unloadRawDataContainer(inner);
        provider.unloadRawDataContainer(outer);
    }
    EXPECT_EQ(provider.failedFile().name, "inner.imageset");
    EXPECT_EQ(provider.failedFile().why, "");

    // A file that is not there, given back while unwinding.
    provider.loadRawDataContainer("outer.scheme", outer, "");
    EXPECT_EQ(provider.failedFile().name, "") << "a new load forgets the last failure";
    provider.loadRawDataContainer("missing.png", missing, "");
    try {
        struct GivesBack {
            OrlithResourceProvider& provider;
            RawDataContainer& data;
            ~GivesBack() { provider.unloadRawDataContainer(data); }
        } guard{provider, missing};
        throw std::runtime_error("cannot decode");
    } catch (...) {
        provider.unloadRawDataContainer(outer);
    }
    EXPECT_EQ(provider.failedFile().name, "missing.png");
    EXPECT_EQ(provider.failedFile().why, "not found (searched the recording engine's files)");
}

// A layout that imports itself recursed until the stack overflowed (status
// 139 after 8.5 s and 4.2 GB, nothing said). A file asked for while it is
// being read comes back empty, as a missing one does, and says why.
TEST_F(ResourceProviderTest, RefusesAFileThatIsAlreadyBeingRead) {
    engine.serveFile("a.layout", "<GUILayout/>");
    engine.serveFile("b.layout", "\xEF\xBB\xBF\n <GUILayout/>");
    RawDataContainer a, b, again;
    provider.loadRawDataContainer("a.layout", a, "");
    provider.loadRawDataContainer("b.layout", b, "");
    EXPECT_NO_THROW(provider.loadRawDataContainer("a.layout", again, ""));
    EXPECT_EQ(again.getDataPtr(), nullptr);
    EXPECT_EQ(again.getSize(), 0u);
    EXPECT_EQ(engine.count("Resource_Load"), 2u) << "refused without reading it again";
    try {
        throw std::runtime_error("XML Parsing error 'no element found' at line 1");
    } catch (const std::exception& e) {
        provider.unloadRawDataContainer(again);
        provider.unloadRawDataContainer(b);
        provider.unloadRawDataContainer(a);
        EXPECT_EQ(provider.describeFailure(e),
                  "data file 'a.layout' imports itself (a.layout, b.layout, a.layout)");
    }
    EXPECT_EQ(engine.liveResources(), 0u);
}

// A chain of layouts, each importing the next, died near 1,270 levels deep
// (SIGSEGV). Loads in progress are imports in progress: the 17th is refused
// and says why, and so is a layout whose windows, with those of the layouts
// importing it, are past the budget.
TEST_F(ResourceProviderTest, CountsLoadsInProgressAsImports) {
    std::vector<RawDataContainer> chain(17);
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const std::string name = "l" + std::to_string(i) + ".layout";
        engine.serveFile(name.c_str(), "<GUILayout><Window type=\"DefaultWindow\"/></GUILayout>");
        provider.loadRawDataContainer(name.c_str(), chain[i], "");
        EXPECT_EQ(chain[i].getDataPtr() == nullptr, i == 16) << name;
    }
    try {
        throw std::runtime_error("XML Parsing error 'no element found' at line 1");
    } catch (const std::exception& e) {
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) provider.unloadRawDataContainer(*it);
        EXPECT_EQ(provider.describeFailure(e),
                  "data file 'l16.layout' is past the budget of 16 nested layout imports (ORLITH_MARKUP_IMPORTS)");
    }
    std::string windows = "<GUILayout><Window type=\"DefaultWindow\">";
    for (int i = 0; i < 600; ++i) windows += "<Window type=\"DefaultWindow\"/>";
    engine.serveFile("many.layout", windows + "</Window></GUILayout>");
    RawDataContainer outer, inner;
    provider.loadRawDataContainer("many.layout", outer, "");
    EXPECT_NE(outer.getDataPtr(), nullptr);
    provider.loadRawDataContainer("many.layout", inner, "");
    EXPECT_EQ(inner.getDataPtr(), nullptr) << "1202 windows";
    provider.unloadRawDataContainer(inner);
    provider.unloadRawDataContainer(outer);
    EXPECT_EQ(engine.liveResources(), 0u);
}

// Markup in UTF-16 is markup to CEGUI's parser too: a check that looked
// for '<' at the start let such a file past every budget and ring.
TEST_F(ResourceProviderTest, ChecksMarkupInEveryEncodingTheParserReads) {
    const std::string ring = "<Falagard><WidgetLook name=\"L\" inherits=\"L\"/></Falagard>";
    std::string utf16 = "\xFF\xFE";
    for (const char c : ring) utf16 += std::string{c, '\0'};
    engine.serveFile("ring.looknfeel", utf16);
    RawDataContainer data;
    provider.loadRawDataContainer("ring.looknfeel", data, "");
    EXPECT_EQ(data.getDataPtr(), nullptr);
    try {
        throw std::runtime_error("XML Parsing error 'no element found' at line 1");
    } catch (const std::exception& e) {
        provider.unloadRawDataContainer(data);
        EXPECT_STREQ(provider.describeFailure(e).c_str(),
                     "data file 'ring.looknfeel' makes a ring that CEGUI would follow until the stack overflows: "
                     "look 'L' inherits 'L'");
    }
}

struct SettingCase {
    const char* value;
    std::uint32_t imports;  // 0: the provider is refused
};

// A setting wins over the program's budgets; a bad one is refused naming it.
TEST(ResourceProviderSettings, TakeWholeNumbersFromOneAndWin) {
    const SettingCase cases[] = {{"2", 2}, {"2147483647", 2147483647u}, {"0", 0}, {"-1", 0}, {"2147483648", 0},
                                 {"99999999999999999999", 0}, {"1x", 0}, {" 3", 0}};
    for (const SettingCase& c : cases) {
        setenv("ORLITH_MARKUP_IMPORTS", c.value, 1);
        if (c.imports == 0) {
            try {
                OrlithResourceProvider provider;
                ADD_FAILURE() << c.value << " was taken";
            } catch (const CEGUI::InvalidRequestException& e) {
                EXPECT_EQ(e.getMessage(), String("ORLITH_MARKUP_IMPORTS=") + c.value +
                                              " is not a whole number from 1 to 2147483647");
            }
            continue;
        }
        OrlithResourceProvider provider;
        CEGUI::OrlithMarkupCheck::Budgets budgets;
        budgets.imports = 5;
        budgets.looks = 7;
        provider.setMarkupBudgets(budgets);
        EXPECT_EQ(provider.markupBudgets().imports, c.imports) << c.value;
        EXPECT_EQ(provider.markupBudgets().looks, 7u) << c.value;
    }
    unsetenv("ORLITH_MARKUP_IMPORTS");
    EXPECT_EQ(OrlithResourceProvider().markupBudgets().imports, 16u);
}

// Two fonts share one TrueType file, which the first keeps for its life:
// only markup can lead back to itself.
TEST_F(ResourceProviderTest, AFileHeldOpenThatIsNoMarkupLoadsAgain) {
    engine.serveFile("DejaVuSans.ttf", std::string("\0\1\0\0 not markup", 16));
    RawDataContainer first, second;
    provider.loadRawDataContainer("DejaVuSans.ttf", first, "");
    provider.loadRawDataContainer("DejaVuSans.ttf", second, "");
    EXPECT_NE(second.getDataPtr(), nullptr);
    provider.unloadRawDataContainer(second);
    provider.unloadRawDataContainer(first);
}

struct FailureCase {
    const char* name;
    // Loads and gives back files through the provider, then throws.
    void (*run)(OrlithResourceProvider& provider, rec::RecordingEngine& engine);
    const char* line;  // what describeFailure says
};

class DescribesFailures : public ResourceProviderTest,
                          public ::testing::WithParamInterface<FailureCase> {};

// Gives the file back while unwinding from `failure`, as CEGUI's parsers do.
template <typename Failure>
void failWhileReading(OrlithResourceProvider& provider, const char* name, Failure failure) {
    RawDataContainer data;
    provider.loadRawDataContainer(name, data, "");
    struct GivesBack {
        OrlithResourceProvider& provider;
        RawDataContainer& data;
        ~GivesBack() { provider.unloadRawDataContainer(data); }
    } guard{provider, data};
    throw failure;
}

void readWithoutFault(OrlithResourceProvider& provider, const char* name) {
    RawDataContainer data;
    provider.loadRawDataContainer(name, data, "");
    provider.unloadRawDataContainer(data);
}

TEST_P(DescribesFailures, InOneLineNamingTheFile) {
    CEGUI::Exception::setStdErrEnabled(false);
    engine.serveFile("a.scheme", "<GUIScheme/>");
    engine.serveFile("b.font", "<Imageset/>");
    try {
        GetParam().run(provider, engine);
        FAIL() << "nothing was thrown";
    } catch (const std::exception& e) {
        EXPECT_STREQ(provider.describeFailure(e).c_str(), GetParam().line);
    }
    CEGUI::Exception::setStdErrEnabled(true);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DescribesFailures,
    ::testing::Values(
        FailureCase{"Missing",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        failWhileReading(p, "gone.imageset", std::runtime_error("no element found"));
                    },
                    "data file 'gone.imageset' not found (searched the recording engine's files)"},
        FailureCase{"OpenError",
                    [](OrlithResourceProvider& p, rec::RecordingEngine& e) {
                        e.refuseFile("a.scheme", "cannot be opened: Too many open files");
                        failWhileReading(p, "a.scheme", std::runtime_error("no element found"));
                    },
                    "data file 'a.scheme' cannot be opened: Too many open files"},
        FailureCase{"ReadButNotUnderstood",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        failWhileReading(p, "a.scheme", std::runtime_error("unclosed token\nat line 2"));
                    },
                    "data file 'a.scheme' could not be loaded: unclosed token at line 2"},
        FailureCase{"TheTextureNamesTheFile",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        failWhileReading(p, "a.scheme",
                                         std::runtime_error("OrlithTexture::loadFromMemory - Failed! "
                                                            "data file 'a.scheme' could not be decoded."));
                    },
                    "data file 'a.scheme' could not be decoded."},
        // A font file whose root is an <Imageset> loads as nothing; CEGUI
        // says so after the file is back, naming no file.
        FailureCase{"NullObjectAfterTheFileIsBack",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        readWithoutFault(p, "a.scheme");
                        readWithoutFault(p, "b.font");
                        throw CEGUI::NullObjectException("Attempt to access null object.");
                    },
                    "data file 'b.font' could not be loaded: Attempt to access null object."},
        FailureCase{"NullRootWindowAfterTheFileIsBack",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        readWithoutFault(p, "b.font");
                        throw CEGUI::InvalidRequestException("Can't add NULL to Element as a child!");
                    },
                    "data file 'b.font' could not be loaded: Can't add NULL to Element as a child!"},
        // CEGUI quotes a bad value whole, 20 MB of it on one line.
        FailureCase{"AHugeQuotedValueIsCut",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        failWhileReading(p, "a.scheme",
                                         std::runtime_error("Bad value '" + std::string(20000000, 'x') + "' here"));
                    },
                    "data file 'a.scheme' could not be loaded: Bad value 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"
                    "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx... (19999920 more bytes cut)' here"},
        FailureCase{"ALongLineIsCut",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        std::string words;
                        for (int i = 0; i < 100; ++i) words += "word" + std::to_string(i % 10) + " ";
                        failWhileReading(p, "a.scheme", std::runtime_error(words));
                    },
                    "data file 'a.scheme' could not be loaded: word0 word1 word2 word3 word4 word5 word6 word7 "
                    "word8 word9 word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word0 word1 word2 "
                    "word3 word4 word5 word6 word7 word8 word9 word0 word1 word2 word3 word4 word5 word6 word7 "
                    "word8 word9 word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word0 word1 word2 "
                    "word3 word4 word5 word6 word7 word8 word... (cut)"},
        FailureCase{"OutOfMemoryInWords",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        failWhileReading(p, "a.scheme", std::bad_alloc());
                    },
                    "data file 'a.scheme' could not be loaded: out of memory"},
        // Anything else after every file is back is not a file's fault.
        FailureCase{"OtherFailuresAfterTheFilesAreBack",
                    [](OrlithResourceProvider& p, rec::RecordingEngine&) {
                        readWithoutFault(p, "b.font");
                        throw CEGUI::InvalidRequestException("Window 'Demo7' is not a FrameWindow");
                    },
                    "Window 'Demo7' is not a FrameWindow"}),
    unit::caseName<FailureCase>);

TEST_F(ResourceProviderTest, FileNamesAreOneLiteralName) {
    engine.serveFile("a.layout", "<a/>");
    std::vector<String> names{"kept"};
    EXPECT_EQ(provider.getResourceGroupFileNames(names, "a.layout", "layouts"), 1u);
    EXPECT_EQ(names, (std::vector<String>{"kept", "a.layout"}));
    for (const char* pattern : {"missing.layout", "*.layout", "a.*"}) {
        EXPECT_EQ(provider.getResourceGroupFileNames(names, pattern, ""), 0u) << pattern;
        EXPECT_EQ(names.size(), 2u) << pattern;
    }
}

TEST_F(ResourceProviderTest, AddResourcePathHandsTheDirectoryToTheEngine) {
    provider.addResourcePath("datafiles/schemes/");
    EXPECT_EQ(engine.log(), std::vector<std::string>{"Resource_AddPath(\"datafiles/schemes/\")"});
}

}  // namespace

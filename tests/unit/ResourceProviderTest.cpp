// ResourceProviderTest.cpp - OrlithResourceProvider: engine-owned file data,
// handed out and back exactly once; literal file names; groups ignored.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <cstring>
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
    EXPECT_TRUE(provider.failedFile().found);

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
    EXPECT_FALSE(provider.failedFile().found);
}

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

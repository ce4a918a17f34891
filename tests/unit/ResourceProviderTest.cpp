// ResourceProviderTest.cpp - OrlithResourceProvider: engine-owned file data,
// handed out and back exactly once; literal file names; groups ignored.
#include "UnitSupport.h"

#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <cstring>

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

TEST_F(ResourceProviderTest, UnloadFreesOnceAndEmptiesTheContainer) {
    engine.serveFile("a.xml", "<a/>");
    {
        RawDataContainer data;
        provider.loadRawDataContainer("a.xml", data, "");
        const void* const pointer = data.getDataPtr();
        provider.unloadRawDataContainer(data);
        provider.unloadRawDataContainer(data);
        const auto frees = engine.callsNamed("Resource_Free");
        ASSERT_EQ(frees.size(), 1u);
        EXPECT_EQ(frees[0]->pointer, pointer);
        EXPECT_EQ(data.getDataPtr(), nullptr);
        EXPECT_EQ(data.getSize(), 0u);
    }  // the container's own release finds nothing to delete[]
    EXPECT_EQ(engine.liveResources(), 0u);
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

// UnitSupport.h - what the renderer module's unit tests share: a fixture that
// silences CEGUI's logging, vertex and raw-data helpers, a check of the
// texture's exceptions, and a CEGUI system over the module for the tests that
// need one.
#ifndef ORLITH_TESTS_UNIT_SUPPORT_H
#define ORLITH_TESTS_UNIT_SUPPORT_H

#include "RecordingTest.h"

#include <CEGUI/DataContainer.h>
#include <CEGUI/Event.h>
#include <CEGUI/Exceptions.h>
#include <CEGUI/Logger.h>
#include <CEGUI/Vertex.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <CEGUI/RendererModules/Orlith/OrlithImageCodec.h>
#include <CEGUI/RendererModules/Orlith/OrlithRenderer.h>
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

namespace CEGUI {
class RenderTarget;
}  // namespace CEGUI

namespace unit {

// CEGUI logs every exception it constructs; the tests provoke many. The
// warnings are kept for the tests that look for one.
class SilentLogger : public CEGUI::Logger {
public:
    void logEvent(const CEGUI::String& message, CEGUI::LoggingLevel level) override {
        if (level == CEGUI::Warnings) warnings.push_back(message);
    }
    void setLogFilename(const CEGUI::String&, bool) override {}
    std::vector<CEGUI::String> warnings;
};

// The recording fixture with CEGUI kept quiet.
class UnitTest : public RecordingTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // What was logged as warnings since SetUp.
    const std::vector<CEGUI::String>& warnings() const { return d_logger->warnings; }

private:
    std::unique_ptr<SilentLogger> d_logger;
};

CEGUI::Vertex vertex(float x, float y, float z = 0.0f, float u = 0.0f, float v = 0.0f,
                     CEGUI::argb_t colour = 0xFFFFFFFF);

// Names a parameterised case after its `name` field.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& c) {
    return c.param.name;
}

// The engine log without the texture size queries (tex#N.getWidth/getHeight)
// and holder bookkeeping (tex#N.setHolder, which tests of adoption look at).
std::vector<std::string> logWithoutQueries();

// Counts a target's EventAreaChanged and keeps the target it named.
class AreaChanges {
public:
    explicit AreaChanges(CEGUI::RenderTarget& target);
    ~AreaChanges();
    AreaChanges(const AreaChanges&) = delete;
    AreaChanges& operator=(const AreaChanges&) = delete;
    int count = 0;
    const CEGUI::RenderTarget* lastTarget = nullptr;

private:
    CEGUI::Event::Connection d_connection;
};

// Runs `call`, which must throw the texture's RendererException with this
// message and line.
void expectTextureError(const std::function<void()>& call, const std::string& message, int line);

// A container over bytes the test owns; it lets go of them before the
// container's own release could delete[] them.
class BorrowedData {
public:
    explicit BorrowedData(const std::string& bytes);
    ~BorrowedData();
    BorrowedData(const BorrowedData&) = delete;
    BorrowedData& operator=(const BorrowedData&) = delete;
    CEGUI::RawDataContainer& container() { return d_container; }

private:
    std::string d_bytes;
    CEGUI::RawDataContainer d_container;
};

// The first bytes of a PNG of the size: enough for the recording engine's
// Texture_Load to decode it at that size.
std::string pngHeader(int width, int height);

// A CEGUI system over a new renderer and resource provider, and the given
// image codec (the module's own when null). Torn down before the engine check.
class SystemTest : public UnitTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Remakes the system over another codec.
    void useCodec(CEGUI::ImageCodec* codec);

    CEGUI::OrlithRenderer* renderer = nullptr;
    std::unique_ptr<CEGUI::OrlithResourceProvider> provider;
    std::unique_ptr<CEGUI::OrlithImageCodec> codec;

private:
    void shutDown();
};

}  // namespace unit

#endif

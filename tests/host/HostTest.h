// HostTest.h - the fixture of the host's tests: the recording engine serving
// the demo's data directories as the build laid them out, and, for tests
// that drive CEGUI themselves, the GUI set up as the demo sets it up.
#ifndef ORLITH_TESTS_HOST_TEST_H
#define ORLITH_TESTS_HOST_TEST_H

#include "RecordingTest.h"

#include <string>
#include <vector>

namespace CEGUI {
class OrlithRenderer;
class OrlithResourceProvider;
class OrlithImageCodec;
}  // namespace CEGUI

class HostTest : public RecordingTest {
protected:
    void TearDown() override;

    // Serves the six data directories of the built demo.
    void serveData();
    // Serves a copy of them that lacks one file, given as "layouts/x.layout".
    void serveDataWithout(const std::string& hidden);

    // Renderer, provider, codec and CEGUI system over the recording engine,
    // with the demo's resource paths; torn down by TearDown.
    void startGui();
    void stopGui();

private:
    std::string copy_;  // the directory serveDataWithout made, if any
    CEGUI::OrlithRenderer* renderer_ = nullptr;
    CEGUI::OrlithResourceProvider* provider_ = nullptr;
    CEGUI::OrlithImageCodec* codec_ = nullptr;
};

#endif

// NullRig.cpp - CEGUI's Null renderer: CEGUI's own cost of a frame, with
// nothing drawn, over the same resource provider and codec as the GL rigs.
#include "DemoDataProvider.h"
#include "Rig.h"

#include <CEGUI/CEGUI.h>
#include <CEGUI/RendererModules/Null/Renderer.h>

namespace bench {

namespace {

class NullRig : public Rig {
public:
    bool open(const RigOptions& options) override {
        d_renderer = &CEGUI::NullRenderer::create();
        d_renderer->setDisplaySize(CEGUI::Sizef(kWidth, kHeight));
        d_provider = DemoDataProvider::createSystem(*d_renderer, options.datafiles,
                                                    "FreeImageImageCodec",
                                                    "orlith-frame-bench-CEGUI.log");
        return true;
    }

    bool run(const std::function<bool()>& frame) override {
        while (frame()) {
        }
        return true;
    }

    void close() override {
        if (CEGUI::System::getSingletonPtr()) CEGUI::System::destroy();
        if (d_renderer) CEGUI::NullRenderer::destroy(*d_renderer);
        d_renderer = nullptr;
        d_provider.reset();
    }

    std::vector<std::string> ownLibraries() const override { return {"libCEGUINullRenderer"}; }

private:
    CEGUI::NullRenderer* d_renderer = nullptr;
    std::unique_ptr<DemoDataProvider> d_provider;
};

}  // namespace

std::unique_ptr<Rig> makeNullRig() { return std::make_unique<NullRig>(); }

}  // namespace bench

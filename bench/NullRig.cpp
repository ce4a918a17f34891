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
        d_provider = new DemoDataProvider(options.datafiles);
        CEGUI::System::setDefaultImageCodecName("FreeImageImageCodec");
        CEGUI::System::create(*d_renderer, d_provider, nullptr, nullptr, nullptr, "",
                              "orlith-frame-bench-CEGUI.log");
        DemoDataProvider::useDefaultGroups();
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
        delete d_provider;
        d_provider = nullptr;
    }

    std::vector<std::string> ownLibraries() const override { return {"libCEGUINullRenderer"}; }

private:
    CEGUI::NullRenderer* d_renderer = nullptr;
    DemoDataProvider* d_provider = nullptr;
};

}  // namespace

std::unique_ptr<Rig> makeNullRig() { return std::make_unique<NullRig>(); }

}  // namespace bench

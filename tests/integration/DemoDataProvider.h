// DemoDataProvider.h - a CEGUI DefaultResourceProvider over the demo's built
// datafiles directory, one resource group per subdirectory, so programs that
// do not run on the Orlith engine can load the demo scene from the same files.
#ifndef ORLITH_TESTS_INTEGRATION_DEMODATAPROVIDER_H
#define ORLITH_TESTS_INTEGRATION_DEMODATAPROVIDER_H

#include <CEGUI/DefaultResourceProvider.h>

#include <memory>
#include <string>

namespace CEGUI {
class Renderer;
}

class DemoDataProvider : public CEGUI::DefaultResourceProvider {
public:
    // datafiles is the directory holding schemes/, imagesets/, fonts/,
    // layouts/, looknfeel/ and xml_schemas/.
    explicit DemoDataProvider(const std::string& datafiles);

    // The demo passes the empty group everywhere; CEGUI then asks each
    // resource class for its default group. Call once the CEGUI system exists.
    static void useDefaultGroups();

    // Makes the CEGUI system over `renderer` and the demo's data in
    // `datafiles`, reading images with `codec` and logging to `logFile`.
    // Destroy the system before the provider. Throws what CEGUI throws.
    static std::unique_ptr<DemoDataProvider> createSystem(CEGUI::Renderer& renderer,
                                                          const std::string& datafiles,
                                                          const std::string& codec,
                                                          const char* logFile);
};

#endif

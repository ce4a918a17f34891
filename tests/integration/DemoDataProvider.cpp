// DemoDataProvider.cpp - maps the demo's data directories onto CEGUI groups.
#include "DemoDataProvider.h"

#include <CEGUI/Font.h>
#include <CEGUI/ImageManager.h>
#include <CEGUI/Scheme.h>
#include <CEGUI/System.h>
#include <CEGUI/WindowManager.h>
#include <CEGUI/XMLParser.h>
#include <CEGUI/falagard/WidgetLookManager.h>

// Turns one base path into six resource groups named after their subdirectories, then makes those
// groups CEGUI's defaults, so that loading with an empty group name finds the demo's files.
// createSystem runs the steps in the order they need: provider, codec name, system, default
// groups. The caller receives the provider and must keep it until the system is destroyed, since
// CEGUI holds only a plain pointer to it.
DemoDataProvider::DemoDataProvider(const std::string& datafiles) {
    // Testing for empty first keeps back() off an empty string, which would be undefined. "data"
    // and "data/" both lead to "data/schemes/".
    const std::string base = datafiles.empty() || datafiles.back() == '/' ? datafiles : datafiles + "/";
    for (const char* group : {"schemes", "imagesets", "fonts", "layouts", "looknfeel", "xml_schemas"})
        setResourceGroupDirectory(group, base + group + "/");
}

std::unique_ptr<DemoDataProvider> DemoDataProvider::createSystem(CEGUI::Renderer& renderer,
                                                                 const std::string& datafiles,
                                                                 const std::string& codec,
                                                                 const char* logFile) {
    auto provider = std::make_unique<DemoDataProvider>(datafiles);
    // Must come before create, which is given no codec object and so loads the default one by this
    // name.
    CEGUI::System::setDefaultImageCodecName(codec);
    CEGUI::System::create(renderer, provider.get(), nullptr, nullptr, nullptr, "", logFile);
    useDefaultGroups();
    return provider;
}

void DemoDataProvider::useDefaultGroups() {
    CEGUI::Scheme::setDefaultResourceGroup("schemes");
    CEGUI::ImageManager::setImagesetDefaultResourceGroup("imagesets");
    CEGUI::Font::setDefaultResourceGroup("fonts");
    CEGUI::WindowManager::setDefaultResourceGroup("layouts");
    CEGUI::WidgetLookManager::setDefaultResourceGroup("looknfeel");
    // Not every XML parser module has this property, and setting one that is absent throws.
    if (CEGUI::XMLParser* parser = CEGUI::System::getSingleton().getXMLParser();
        parser && parser->isPropertyPresent("SchemaDefaultResourceGroup"))
        parser->setProperty("SchemaDefaultResourceGroup", "xml_schemas");
}

// OrlithResourceProvider.h - OrlithResourceProvider: CEGUI reads its data
// files through the engine's resource functions, which search the engine's
// resource directories. Resource groups play no part.
#ifndef CEGUI_ORLITH_RESOURCE_PROVIDER_H
#define CEGUI_ORLITH_RESOURCE_PROVIDER_H

#include <CEGUI/ResourceProvider.h>

#include <vector>

namespace CEGUI {

class OrlithResourceProvider : public ResourceProvider {
public:
    OrlithResourceProvider();
    ~OrlithResourceProvider() override;

    // The data belongs to the engine: give it back with
    // unloadRawDataContainer. A missing file gives null and size 0.
    void loadRawDataContainer(const String& filename, RawDataContainer& output,
                              const String& resourceGroup) override;
    // Frees the data and empties the container, so its own release frees
    // nothing; an empty container is left alone.
    void unloadRawDataContainer(RawDataContainer& data) override;
    // The pattern is taken as one file name: appends it if that file exists.
    size_t getResourceGroupFileNames(std::vector<String>& out, const String& pattern,
                                     const String& resourceGroup) override;

    // Adds a directory (ending in "/") to the engine's search list.
    void addResourcePath(const String& directory);
};

}  // namespace CEGUI

#endif

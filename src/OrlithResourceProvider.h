// OrlithResourceProvider.h - OrlithResourceProvider: CEGUI reads its data
// files through the engine's resource functions, which search the engine's
// resource directories. Resource groups play no part.
//
// The data it hands out is CEGUI's to free: CEGUI releases some containers
// itself with delete[] (a font that fails to load, for one), so each file is
// copied out of the engine's memory into an array of CEGUI's, and the
// engine's copy goes back at once.
//
// It also remembers which files are being read, so that a failure can name
// the file it concerns: CEGUI's parsers and the texture report failures
// that do not (an empty imageset is "XML Parsing error 'no element found'").
#ifndef CEGUI_ORLITH_RESOURCE_PROVIDER_H
#define CEGUI_ORLITH_RESOURCE_PROVIDER_H

#include <CEGUI/ResourceProvider.h>

#include <vector>

namespace CEGUI {

class OrlithResourceProvider : public ResourceProvider {
public:
    OrlithResourceProvider();
    ~OrlithResourceProvider() override;

    // A missing or empty file gives null and size 0. Give the data back
    // with unloadRawDataContainer (or let CEGUI delete[] it).
    void loadRawDataContainer(const String& filename, RawDataContainer& output,
                              const String& resourceGroup) override;
    // Frees data this provider handed out and empties the container, so its
    // own release frees nothing; other containers are left alone.
    void unloadRawDataContainer(RawDataContainer& data) override;
    // The pattern is taken as one file name: appends it if that file exists.
    size_t getResourceGroupFileNames(std::vector<String>& out, const String& pattern,
                                     const String& resourceGroup) override;

    // Adds a directory (ending in "/") to the engine's search list.
    void addResourcePath(const String& directory);

    // The file the last failure concerns: of the files being read when the
    // first of them was given back with an exception in flight, the one
    // opened last. Empty when no file was being read, and again once a new
    // file is loaded.
    struct FailedFile {
        String name;
        bool found = false;  // false: no resource directory holds it
    };
    const FailedFile& failedFile() const;

private:
    // A file handed out and not yet given back.
    struct Open {
        String name;
        bool found;
        const RawDataContainer* container;
        const uint8* data;
    };
    std::vector<Open> d_open;
    FailedFile d_failed;
};

}  // namespace CEGUI

#endif

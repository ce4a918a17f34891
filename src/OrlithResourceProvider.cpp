// OrlithResourceProvider.cpp - the resource provider over Resource_*.
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <orlith/olt.h>

#include <cstdint>

namespace CEGUI {

OrlithResourceProvider::OrlithResourceProvider() = default;

OrlithResourceProvider::~OrlithResourceProvider() = default;

void OrlithResourceProvider::loadRawDataContainer(const String& filename,
                                                  RawDataContainer& output, const String&) {
    std::uint32_t size = 0;
    void* const data = olt::Resource_Load(filename.c_str(), &size);
    output.setData(static_cast<uint8*>(data));
    output.setSize(data ? size : 0);
}

void OrlithResourceProvider::unloadRawDataContainer(RawDataContainer& data) {
    if (!data.getDataPtr()) return;
    olt::Resource_Free(data.getDataPtr());
    data.setData(nullptr);
    data.setSize(0);
}

size_t OrlithResourceProvider::getResourceGroupFileNames(std::vector<String>& out,
                                                         const String& pattern, const String&) {
    if (!olt::Resource_IsExist(pattern.c_str())) return 0;
    out.push_back(pattern);
    return 1;
}

void OrlithResourceProvider::addResourcePath(const String& directory) {
    olt::Resource_AddPath(directory.c_str());
}

}  // namespace CEGUI

// OrlithResourceProvider.cpp - the resource provider over Resource_*.
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <CEGUI/DataContainer.h>
#include <orlith/olt.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iterator>

namespace CEGUI {

namespace {

// The engine's file data, given back on every path.
class EngineData {
public:
    explicit EngineData(const String& name) : d_data(olt::Resource_Load(name.c_str(), &d_size)) {}
    ~EngineData() {
        if (d_data) olt::Resource_Free(d_data);
    }
    EngineData(const EngineData&) = delete;
    EngineData& operator=(const EngineData&) = delete;
    const void* data() const { return d_data; }
    std::uint32_t size() const { return d_data ? d_size : 0; }

private:
    std::uint32_t d_size = 0;
    void* d_data;
};

// Whether the caller is unwinding or handling an exception: a file given
// back then is given back because reading it (or a file it led to) failed.
bool failing() {
    return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr;
}

}  // namespace

OrlithResourceProvider::OrlithResourceProvider() = default;

OrlithResourceProvider::~OrlithResourceProvider() = default;

void OrlithResourceProvider::loadRawDataContainer(const String& filename,
                                                  RawDataContainer& output, const String&) {
    d_failed = FailedFile{};
    const EngineData file(filename);
    uint8* copy = nullptr;
    if (file.size() > 0) {
        // CEGUI's own allocation, which RawDataContainer::release frees.
        copy = CEGUI_NEW_ARRAY_PT(uint8, file.size(), RawDataContainer);
        std::memcpy(copy, file.data(), file.size());
    }
    output.setData(copy);
    output.setSize(file.size());
    try {
        d_open.push_back(Open{filename, file.data() != nullptr, &output, copy});
    } catch (...) {
        output.release();
        throw;
    }
}

void OrlithResourceProvider::unloadRawDataContainer(RawDataContainer& data) {
    if (failing() && d_failed.name.empty() && !d_open.empty())
        d_failed = FailedFile{d_open.back().name, d_open.back().found};
    // Containers come back innermost first: look from the end.
    const auto it = std::find_if(d_open.rbegin(), d_open.rend(), [&](const Open& open) {
        return open.container == &data && open.data == data.getDataPtr();
    });
    if (it == d_open.rend()) return;  // not handed out here: not ours to free
    d_open.erase(std::next(it).base());
    data.release();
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

const OrlithResourceProvider::FailedFile& OrlithResourceProvider::failedFile() const {
    return d_failed;
}

}  // namespace CEGUI

// OrlithResourceProvider.cpp - the resource provider over Resource_*.
#include <CEGUI/RendererModules/Orlith/OrlithResourceProvider.h>

#include <CEGUI/DataContainer.h>
#include <CEGUI/Exceptions.h>
#include <CEGUI/System.h>
#include <orlith/olt.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace CEGUI {

namespace {

// The engine's file data, given back on every path.
class EngineData {
public:
    explicit EngineData(const String& name) : d_data(olt::Resource_Load(name.c_str(), &d_size)) {
        if (!d_data) {
            const char* why = olt::Resource_GetLoadError();
            d_why = why[0] != '\0' ? why : "not found";
        }
    }
    ~EngineData() {
        if (d_data) olt::Resource_Free(d_data);
    }
    EngineData(const EngineData&) = delete;
    EngineData& operator=(const EngineData&) = delete;
    const void* data() const { return d_data; }
    std::uint32_t size() const { return d_data ? d_size : 0; }
    const String& why() const { return d_why; }

private:
    std::uint32_t d_size = 0;
    void* d_data;
    String d_why;
};

// Whether the caller is unwinding or handling an exception: a file given
// back then is given back because reading it (or a file it led to) failed.
bool failing() {
    return std::uncaught_exceptions() > 0 || std::current_exception() != nullptr;
}

// Markup can name other files, and so lead back to itself; fonts and
// pictures cannot.
bool isMarkup(const std::uint8_t* data, std::size_t size) {
    std::size_t at = size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    while (at < size && (data[at] == ' ' || data[at] == '\t' || data[at] == '\r' || data[at] == '\n'))
        ++at;
    return at < size && data[at] == '<';
}

String oneLine(String text) {
    for (auto it = text.begin(); it != text.end(); ++it)
        if (*it == '\n' || *it == '\r') *it = ' ';
    return text;
}

}  // namespace

OrlithResourceProvider::OrlithResourceProvider() = default;

OrlithResourceProvider::~OrlithResourceProvider() = default;

void OrlithResourceProvider::loadRawDataContainer(const String& filename,
                                                  RawDataContainer& output, const String&) {
    d_failed = FailedFile{};
    output.setData(nullptr);
    output.setSize(0);
    // A file that is being read, asked for again while it is.
    const auto reading = std::find_if(d_open.begin(), d_open.end(), [&](const Open& open) {
        return open.markup && open.name == filename;
    });
    if (reading != d_open.end()) {
        String chain;
        for (auto it = reading; it != d_open.end(); ++it)
            if (it->markup) chain += it->name + ", ";
        d_open.push_back(Open{filename, "imports itself (" + chain + filename + ")", false, &output,
                              nullptr});
        return;
    }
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
        d_open.push_back(Open{filename, file.why(), isMarkup(copy, file.size()), &output, copy});
    } catch (...) {
        output.release();
        throw;
    }
}

void OrlithResourceProvider::unloadRawDataContainer(RawDataContainer& data) {
    const bool failed = failing();
    if (failed && d_failed.name.empty() && !d_open.empty())
        d_failed = FailedFile{d_open.back().name, d_open.back().why};
    // Containers come back innermost first: look from the end.
    const auto it = std::find_if(d_open.rbegin(), d_open.rend(), [&](const Open& open) {
        return open.container == &data && open.data == data.getDataPtr();
    });
    if (it == d_open.rend()) return;  // not handed out here: not ours to free
    if (!failed && it->why.empty()) d_lastRead = it->name;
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

String OrlithResourceProvider::describeFailure(const std::exception& failure) const {
    const auto* cegui = dynamic_cast<const Exception*>(&failure);
    const String message = cegui ? cegui->getMessage() : String(failure.what());
    FailedFile file = d_failed;
    // A file whose root is not what its loader reads (an <Imageset> as a
    // font) loads as nothing, and CEGUI says so only after the file is back:
    // "Attempt to access null object.", or the layout's null root window.
    if (file.name.empty() && !d_lastRead.empty() &&
        (dynamic_cast<const NullObjectException*>(&failure) ||
         message == "Attempt to access null object." ||
         message == "Can't add NULL to Element as a child!"))
        file.name = d_lastRead;
    if (file.name.empty()) return oneLine(message);
    const String named = "data file '" + file.name + "'";
    if (!file.why.empty()) return oneLine(named + " " + file.why);
    // The texture names the file itself, after its own designed prefix.
    const String::size_type at = message.find(named);
    if (at != String::npos) return oneLine(message.substr(at));
    return oneLine(named + " could not be loaded: " + message);
}

String OrlithResourceProvider::describe(const std::exception& failure) {
    const System* system = System::getSingletonPtr();
    if (const auto* provider =
            system ? dynamic_cast<const OrlithResourceProvider*>(system->getResourceProvider()) : nullptr)
        return provider->describeFailure(failure);
    const auto* cegui = dynamic_cast<const Exception*>(&failure);
    return oneLine(cegui ? cegui->getMessage() : String(failure.what()));
}

}  // namespace CEGUI
